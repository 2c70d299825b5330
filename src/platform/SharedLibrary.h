// System libraries that only some features use (downloads, SVG pictures, compound files, keyboard
// layouts), opened when such a feature first runs instead of when the program starts. Linking them
// would make every start, even a tool that only reads an RTF file, load and relocate them and the
// dozens of libraries they bring along.
#pragma once

#include <initializer_list>
#include <string>

namespace vel {

// One library opened with dlopen on first use and kept for the life of the process.
class TSharedLibrary {
public:
    // The library's file name as the dynamic linker knows it (its SONAME, "libcurl.so.4").
    explicit TSharedLibrary(std::string soname);
    TSharedLibrary(const TSharedLibrary&) = delete;
    TSharedLibrary& operator=(const TSharedLibrary&) = delete;

    // Opens the library the first time; false (with the linker's reason in Error()) when it cannot.
    bool Open();
    const std::string& Error() const { return error_; }
    const std::string& Name() const { return soname_; }

    // Looks a function up in the library or the libraries it depends on. False when the library is
    // not open or lacks the name; the reason goes to Error().
    template <typename F> bool Resolve(const char* name, F*& function)
    {
        function = reinterpret_cast<F*>(Symbol(name));
        return function != nullptr;
    }

private:
    void* Symbol(const char* name);

    std::string soname_;
    void* handle_ = nullptr;
    bool tried_ = false;
    std::string error_;
};

} // namespace vel
