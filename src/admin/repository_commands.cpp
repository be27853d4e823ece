// kestrel-admin's commands on a model repository: repo init, model add, update-script, undo-script.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "admin/commands.h"
#include "admin/connect.h"
#include "app/change_log.h"
#include "app/ib_master_dm.h"
#include "app/model_login.h"
#include "app/repository_schema.h"
#include "db/connection.h"
#include "db/error.h"
#include "startup/application.h"

namespace admin {

namespace fs = std::filesystem;

void RepoInit(const std::string& path, const Credentials& login) {
    std::error_code ec;
    // symlink_status makes a dangling link at path count as existing; if the status cannot be read
    // at all, exists is false and creation goes on.
    if (fs::exists(fs::symlink_status(path, ec)))
        throw db::Error("\"" + path + "\" already exists; the repository is not created and the file is left as it is");
    db::Connection connection;
    connection.userName = login.user;
    connection.password = login.password;
    try {
        app::CreateRepository(connection, path);
    } catch (...) {
        // A database made before the schema failed is no repository: it goes.
        const bool created = connection.isConnected();
        // A failing disconnect is swallowed so that the original exception is the one rethrown.
        try {
            connection.disconnect();
        } catch (...) {
        }
        if (created) fs::remove(path, ec);
        throw;
    }
    connection.disconnect();
}

long long ModelAdd(const ModelAddRequest& r, const Credentials& login) {
    // The application object lives for the whole call; the master data module is reached through
    // app::IbMasterDM meanwhile.
    startup::Application application;
    app::TIbMasterDM& m = *app::IbMasterDM;
    Connect(m.IBModellConnection, r.repository, login);
    app::RequireRepository(m.IBModellConnection);
    // The model tables are opened for one user, so the parameter is set before OpenModelTables.
    m.tibModell.setParameter("user", r.user);
    m.OpenModelTables();
    app::InsertModelRows(m, r.name, r.dbPath, r.user, r.level, r.role);
    // The new id is read from the model row that stays current after InsertModelRows.
    return m.tibModell.value("MODELLID").asInt();
}

std::string ChangeScript(const std::string& repository, const std::string& modelName, long long modelId, bool undo,
                         const Credentials& login) {
    startup::Application application;
    app::TIbMasterDM& m = *app::IbMasterDM;
    Connect(m.IBModellConnection, repository, login);
    app::RequireRepository(m.IBModellConnection);
    // An id of 0 means a lookup by name, where both no match and several matches are refused.
    if (modelId == 0) {
        const std::vector<long long> ids = m.ModelIdsNamed(modelName);
        if (ids.empty()) throw db::Error("There is no model named \"" + modelName + "\" in " + repository);
        if (ids.size() > 1) {
            std::string list;
            // For ids 3 and 7 the list becomes "3, 7".
            for (long long id : ids) list += (list.empty() ? "" : ", ") + std::to_string(id);
            throw db::Error("Several models are named \"" + modelName + "\" (ids " + list + "); name one with --model-id");
        }
        modelId = ids.front();
    }
    // The model list shows the models of one of their users: take any user of this model.
    const std::optional<std::string> user = m.AnyModelUser(modelId);
    if (!user) throw db::Error("There is no model with id " + std::to_string(modelId) + " in " + repository);
    m.tibModell.setParameter("user", *user);
    m.OpenModelTables();
    // Positioning tibModell on the model's row makes ModellChangen the log of that model's version
    // and revision before a script is built from it.
    if (!m.tibModell.locate({"MODELLID"}, {db::Value(modelId)}))
        throw db::Error("There is no model with id " + std::to_string(modelId) + " in " + repository);
    // The undo script takes the log newest first, and the update script oldest first.
    return (undo ? app::BuildUndoScript(m.ModellChangen) : app::BuildUpdateScript(m.ModellChangen)).text();
}

}  // namespace admin
