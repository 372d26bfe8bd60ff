/*
 * Owns a library opened with dlopen: Load yields either a live handle or a reason, lookups go
 * through Address, and the destructor closes the handle. Function pointers obtained here must not
 * be called after the object is gone, since the library may then be unmapped.
 */
#include "acq/DynamicLibrary.h"

#include <dlfcn.h>

#include "base/HostPort.h"

namespace {

std::string LoaderError(const char* fallback) {
  const char* reason = dlerror();
  return reason ? reason : fallback;
}

}  // namespace

std::unique_ptr<DynamicLibrary> DynamicLibrary::Load(const std::string& fileName, std::string& error) {
  error.clear();
  if (fileName.empty()) {
    error = "no library file name";
    return nullptr;
  }
  dlerror();
  // RTLD_NOW makes unresolved symbols fail here, where the reason can be reported, rather than at
  // a first call.
  void* handle = dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    error = LoaderError("the library could not be loaded");
    return nullptr;
  }
  return std::unique_ptr<DynamicLibrary>(new DynamicLibrary(handle, fileName));
}

DynamicLibrary::~DynamicLibrary() { dlclose(handle_); }

void* DynamicLibrary::Address(const std::string& name, std::string& error) const {
  error.clear();
  // Clears any older error, so that a reason fetched below belongs to this dlsym.
  dlerror();
  void* address = dlsym(handle_, name.c_str());
  if (!address) error = LoaderError("the name is not exported");
  return address;
}

void* DynamicLibrary::RequireAddress(const std::string& name, HostPort& host) const {
  std::string error;
  void* address = Address(name, error);
  if (!address) host.Alert("Error in getting address of " + name + "; error: " + error);
  return address;
}

std::string VendorLibraryFileName(HostPort& host, const std::string& profileEntry, const std::string& linuxDefault) {
  const std::string configured = host.ProfileString(kVendorLibrarySection, profileEntry);
  return configured.empty() ? linuxDefault : configured;
}
