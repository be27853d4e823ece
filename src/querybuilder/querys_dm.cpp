/*
 * Defines the process-wide query model pointer, which starts out null.
 */
#include "querybuilder/querys_dm.h"

namespace querybuilder {

TQuerysDM* QuerysDM = nullptr;

}  // namespace querybuilder
