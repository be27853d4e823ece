#include "snippets/macros_dm.h"

namespace snippets {

TMacrosDM* MacrosDM = nullptr;

}  // namespace snippets
