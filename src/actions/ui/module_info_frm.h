#pragma once
// The export picker: the functions a library module exports, one name per line, to pick an entry
// point from. The module is a PE file (Windows DLL) or an ELF shared object.
#include <QDialog>
#include <QString>

#include <string>

class QLabel;
class QListWidget;

namespace actions::ui {

class TModuleInfoFrm : public QDialog {
    Q_OBJECT
public:
    explicit TModuleInfoFrm(QWidget* parent = nullptr);

    // Reads the module (a module name as the catalog holds it is looked up as the server looks it
    // up) and lists its export names. Returns the reason it could not be read, naming the file, or
    // an empty text; the list is then empty.
    QString load(const std::string& moduleName);
    // The selected export name; empty when none is selected.
    QString selectedName() const;

    QListWidget* exportList() const { return lbExport_; }

private:
    QLabel* info_;
    QListWidget* lbExport_;
};

// ShowExportInfo: the export picker on the module file. A module that cannot be read is reported
// in a message box naming the file and the reason, and the picker opens with an empty list. OK
// returns the selected export name (empty when none is selected); anything else an empty text.
QString ShowExportInfo(const std::string& moduleName, QWidget* parent = nullptr);

}  // namespace actions::ui
