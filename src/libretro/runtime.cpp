// The core carries its own C++ runtime (-static-libstdc++), whose pool for
// exceptions thrown out of memory is allocated when the core is loaded and
// never freed: give it back when the frontend unloads the core, or every
// load would leave one behind in the frontend's process.
namespace __gnu_cxx {
void __freeres();
}

static void freeruntime() __attribute__((destructor));

static void freeruntime() {
    __gnu_cxx::__freeres();
}
