#pragma once
// Tables of users and security: the programs of the family, the operators and
// their access to each program, user groups, system modules and their grants,
// and the login log.

#include "core/schema.h"

namespace qm::security {

SchemaModule schemaModule();

}  // namespace qm::security
