#pragma once
// What the pages of every section say when a request fails: the service cannot be reached,
// does not answer in time, or answers with something the page cannot read.

namespace qy {

inline constexpr const char* kRequestFailed = "服务请求失败，请稍候再试!";

}  // namespace qy
