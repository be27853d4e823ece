#pragma once
// The catalog data sets of the stored procedures: the procedures, the parameters of the current
// procedure and the domain of the current parameter.
#include <string>
#include <vector>

#include "db/data_set.h"

namespace db { class Connection; }

namespace catalog {

class TProceduresDM {
public:
    explicit TProceduresDM(db::Connection& defaultDatabase);

    // In the order OpenProcedures opens them.
    db::DataSet Procedures;               // ProceduresSrc
    db::DataSet ProcedureParameters;      // ProcedureParameterSrc
    db::DataSet ProcedureParamFieldInfo;  // ProcParamFieldInfoSrc

    void OpenProcedures();
    // Closes the domain first, then the procedures, then the parameters.
    void CloseProcedures();
    void FreezePage();
    void UnfreezePage();

    // SQL texts, one entry per stored line.
    static const std::vector<std::string> kProceduresSql;
    static const std::vector<std::string> kProcedureParametersSql;
    static const std::vector<std::string> kProcedureParamFieldInfoSql;

private:
    std::vector<db::DataSet*> freezeOrder();

    std::vector<db::Bookmark> saved_;
};

}  // namespace catalog
