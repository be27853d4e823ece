#pragma once
// The catalog data sets of the views: the views, the base relations of the current view (one row
// per view context), the view's fields from the current context with their domains, and the view's
// own row in RDB$RELATIONS.
#include <string>
#include <vector>

#include "db/data_set.h"

namespace db { class Connection; }

namespace catalog {

class TViewsDM {
public:
    explicit TViewsDM(db::Connection& defaultDatabase);

    // In the order OpenViews opens them.
    db::DataSet Views;            // ViewsSource
    db::DataSet View;             // ViewSource
    db::DataSet ViewFields;       // ViewFieldsSrc
    db::DataSet ViewRelationInf;  // ViewRelInfSrc
    db::DataSet ViewFieldInf;     // ViewFieldInfSrc

    void OpenViews();
    void CloseViews();
    void FreezePage();
    void UnfreezePage();

    // SQL texts, one entry per stored line.
    static const std::vector<std::string> kViewsSql;
    static const std::vector<std::string> kViewSql;
    static const std::vector<std::string> kViewFieldsSql;
    static const std::vector<std::string> kViewRelationInfSql;
    static const std::vector<std::string> kViewFieldInfSql;

private:
    std::vector<db::DataSet*> freezeOrder();

    std::vector<db::Bookmark> saved_;
};

}  // namespace catalog
