#pragma once
// Password hashes for the stand-in's user records: sample files and registrations keep
// only "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>", never the password itself.

#include <string>

namespace qy::standin {

std::string hashPassword(const std::string& password);
// False for a malformed hash.
bool verifyPassword(const std::string& password, const std::string& hash);

}  // namespace qy::standin
