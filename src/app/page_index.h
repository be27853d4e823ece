#pragma once
// Names a page of the main window's catalog page control, plus the model repository and "all".
namespace app {

enum TPageIndex {
    idRelations = 0,
    idView = 1,
    idFunctions = 2,
    idIndexes = 3,
    idProcedures = 4,
    idTriggers = 5,
    idConstraints = 6,
    idUsers = 7,
    idMixed = 8,
    idModell = 9,
    idAll = 10
};

}  // namespace app
