#pragma once
// What the pages say when a request fails: the service cannot be reached, does not answer in
// time, or answers with something the page cannot read. Each section has its own wording.

namespace qy {

// The school, travel and rental pages.
inline constexpr const char* kRequestFailed = "服务请求失败，请稍候再试!";
// The bus pages.
inline constexpr const char* kServiceFailed = "服务响应失败";
// The common account's login and registration.
inline constexpr const char* kAskFailed = "请求失败！";

}  // namespace qy
