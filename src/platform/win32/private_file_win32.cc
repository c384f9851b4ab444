#include <windows.h>
// aclapi.h needs windows.h first.
#include <aclapi.h>

#include <memory>
#include <vector>

#include "platform/private_file.h"
#include "platform/system_error.h"
#include "platform/win32/owned_handle.h"
#include "platform/win32/wide.h"

namespace miren::platform {
namespace {

// The security identifier of the user this process runs as.
bool CurrentUserSid(std::vector<unsigned char>* user) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  OwnedHandle owned(token);
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  if (size == 0) return false;
  user->resize(size);
  return GetTokenInformation(token, TokenUser, user->data(), size, &size) != 0;
}

PSID SidOf(std::vector<unsigned char>& user) {
  return reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
}

}  // namespace

bool WritePrivateFile(const std::string& path, std::string_view contents, std::string* error) {
  auto fail = [&] {
    *error = "cannot write " + path + ": " + LastSystemErrorText();
    return false;
  };
  std::vector<unsigned char> user;
  if (!CurrentUserSid(&user)) return fail();
  // One entry, the user's, and none inherited from the folder.
  const DWORD aclSize = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(SidOf(user));
  std::vector<unsigned char> aclBytes(aclSize);
  auto* acl = reinterpret_cast<ACL*>(aclBytes.data());
  SECURITY_DESCRIPTOR descriptor;
  if (!InitializeAcl(acl, aclSize, ACL_REVISION) ||
      !AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, SidOf(user)) ||
      !InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) ||
      !SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE) ||
      !SetSecurityDescriptorControl(&descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED)) {
    return fail();
  }
  SECURITY_ATTRIBUTES attributes{sizeof attributes, &descriptor, FALSE};
  const std::wstring wide = WidePath(path);
  OwnedHandle file(CreateFileW(wide.c_str(), GENERIC_WRITE, 0, &attributes, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return fail();
  const char* data = contents.data();
  std::size_t left = contents.size();
  bool ok = true;
  while (ok && left > 0) {
    DWORD put = 0;
    const DWORD piece = static_cast<DWORD>(left < (1u << 30) ? left : (1u << 30));
    ok = WriteFile(file.get(), data, piece, &put, nullptr) && put > 0;
    data += put;
    left -= put;
  }
  ok = ok && FlushFileBuffers(file.get());
  if (ok) return true;
  fail();
  file.reset();
  DeleteFileW(wide.c_str());
  return false;
}

bool IsPrivateFile(const std::string& path) {
  std::vector<unsigned char> user;
  if (!CurrentUserSid(&user)) return false;
  PACL acl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetNamedSecurityInfoW(WidePath(path).c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                            nullptr, nullptr, &acl, nullptr, &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  std::unique_ptr<void, decltype(&LocalFree)> owned(descriptor, &LocalFree);
  if (acl == nullptr) return false;  // no list at all lets everyone in
  for (DWORD i = 0; i < acl->AceCount; ++i) {
    void* ace = nullptr;
    if (!GetAce(acl, i, &ace)) return false;
    const auto* header = static_cast<ACE_HEADER*>(ace);
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    if (!EqualSid(reinterpret_cast<PSID>(&allowed->SidStart), SidOf(user))) return false;
  }
  return true;
}

}  // namespace miren::platform
