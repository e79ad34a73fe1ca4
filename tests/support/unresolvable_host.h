// A host name whose lookup fails without any packet leaving the machine: its
// first label is longer than DNS allows (63 bytes), so the resolver refuses to
// build a query, and ".invalid" is reserved besides. (A plain "name.invalid"
// is still sent to the configured name server.)
#pragma once

#include <string>

namespace cadenzo::test {

inline const std::string kUnresolvableHost = std::string(70, 'n') + ".invalid";

}  // namespace cadenzo::test
