# Puts the title picture into the page, where its script waits for it:
# cmake -DPAGE=torvanel.html -DPICTURE=OUT -P titlepicture.cmake, OUT as
# src/web/titlepicture.cpp writes it.
file(STRINGS "${PICTURE}" _lines)
list(LENGTH _lines _count)
if(NOT _count EQUAL 1)
  message(FATAL_ERROR "${PICTURE}: not a title picture")
endif()
list(GET _lines 0 _picture)
file(READ "${PAGE}" _page)
string(FIND "${_page}" "@TITLEPICTURE@" _at)
if(_at EQUAL -1)
  message(FATAL_ERROR "${PAGE} has no place for the title picture")
endif()
string(REPLACE "@TITLEPICTURE@" "${_picture}" _page "${_page}")
file(WRITE "${PAGE}" "${_page}")
