#pragma once

#include <memory>
#include <string>

class HostPort;

// A vendor driver library loaded at run time, whose functions are looked up by name. The back-ends declare
// the few functions they call themselves, typed from what they need.
class DynamicLibrary {
 public:
  // nullptr with the loader's reason in error when the library cannot be loaded.
  static std::unique_ptr<DynamicLibrary> Load(const std::string& fileName, std::string& error);
  ~DynamicLibrary();
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;

  const std::string& FileName() const { return fileName_; }

  // nullptr with the loader's reason in error when the library does not export the name.
  void* Address(const std::string& name, std::string& error) const;

  // Looks a function up by name into function; a missing one shows the alert
  // "Error in getting address of <name>; error: <reason>" and answers false.
  template <class Function>
  bool Bind(const std::string& name, Function*& function, HostPort& host) const {
    void* address = RequireAddress(name, host);
    function = reinterpret_cast<Function*>(address);
    return address != nullptr;
  }

 private:
  DynamicLibrary(void* handle, std::string fileName) : handle_(handle), fileName_(std::move(fileName)) {}
  void* RequireAddress(const std::string& name, HostPort& host) const;

  void* handle_;
  std::string fileName_;
};

// The profile section holding the file names of the vendor libraries, one entry per library.
inline constexpr const char* kVendorLibrarySection = "InterfaceSection";

// The file name of a vendor library: the profile entry when it is set, else the Linux default.
std::string VendorLibraryFileName(HostPort& host, const std::string& profileEntry, const std::string& linuxDefault);
