#pragma once
// The catalog data sets of the external functions (UDFs): the functions, in the server's natural
// order, and the arguments of the current function.
#include <string>
#include <vector>

#include "db/data_set.h"

namespace db { class Connection; }

namespace catalog {

class TFunctionsDM {
public:
    explicit TFunctionsDM(db::Connection& defaultDatabase);

    // In the order OpenFunctions opens them.
    db::DataSet Functions;          // FunctionsSrc
    db::DataSet FunctionArguments;  // FunctionArgumentsSrc

    void OpenFunctions();
    void CloseFunctions();
    void FreezePage();
    void UnfreezePage();

    // SQL texts, one entry per stored line.
    static const std::vector<std::string> kFunctionsSql;
    static const std::vector<std::string> kFunctionArgumentsSql;

private:
    std::vector<db::DataSet*> freezeOrder();

    std::vector<db::Bookmark> saved_;
};

}  // namespace catalog
