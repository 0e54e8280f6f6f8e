# cmake -DINPUT=FILE -DOUTPUT=FILE.cpp -DNAME=SYMBOL -P cmake/embed.cmake:
# FILE's bytes as `const unsigned char SYMBOL[]` and `const long SYMBOLSIZE`.
file(READ "${INPUT}" _hex HEX)
string(LENGTH "${_hex}" _length)
math(EXPR _size "${_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _bytes "${_hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)"
       "\\1\n" _bytes "${_bytes}")
file(WRITE "${OUTPUT}"
     "/* Made from ${INPUT} by cmake/embed.cmake. */\n"
     "extern const unsigned char ${NAME}[];\nextern const long ${NAME}SIZE;\n"
     "const unsigned char ${NAME}[] = {\n${_bytes}\n};\nconst long ${NAME}SIZE = ${_size};\n")
