#pragma once
// The catalog data sets of the mixed page: the user domains, the exceptions and the generators.
#include <string>
#include <vector>

#include "db/data_set.h"

namespace db { class Connection; }

namespace catalog {

class TMixedDM {
public:
    explicit TMixedDM(db::Connection& defaultDatabase);

    // In the order OpenMixed opens them.
    db::DataSet Domains;     // DomainsSrc
    db::DataSet Exceptions;  // ExceptionsSrc
    db::DataSet Generators;  // GeneratorsSrc

    void OpenMixed();
    void CloseMixed();
    void FreezePage();
    void UnfreezePage();

    // SQL texts, one entry per stored line.
    static const std::vector<std::string> kDomainsSql;
    static const std::vector<std::string> kExceptionsSql;
    static const std::vector<std::string> kGeneratorsSql;

private:
    std::vector<db::DataSet*> freezeOrder();

    std::vector<db::Bookmark> saved_;
};

}  // namespace catalog
