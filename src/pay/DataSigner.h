#pragma once
// What the payment hand-off needs from an order signer.

#include <optional>
#include <string>

namespace qy {

class DataSigner {
public:
    virtual ~DataSigner() = default;
    virtual std::string algorithmName() const = 0;
    // The signature as it goes into the order's sign field, or none when signing failed.
    virtual std::optional<std::string> signString(const std::string& text) const = 0;
};

}  // namespace qy
