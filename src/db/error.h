#pragma once
// The one error type of the data access layer. Everything that talks to Firebird reports failure by
// throwing db::Error; higher layers derive from it or pass it on, and only windows show it.
#include <stdexcept>
#include <string>
#include <vector>

namespace db {

class Error : public std::runtime_error {
public:
    // A failure found on the client side (bad arguments, an unsupported protocol, a refused post).
    explicit Error(const std::string& message, std::string statement = {});

    // A failure reported by the server or the client library.
    Error(std::vector<std::string> messageLines, std::vector<long> errorCodes, int sqlCode,
          std::string sqlState, std::vector<std::string> sqlMessageLines, std::string statement);

    // The server's message, one entry per line of its status vector.
    const std::vector<std::string>& messages() const { return messages_; }
    // The ISC error codes (isc_arg_gds entries) in the order the server gave them.
    const std::vector<long>& errorCodes() const { return errorCodes_; }
    int sqlCode() const { return sqlCode_; }
    const std::string& sqlState() const { return sqlState_; }
    // The text that belongs to the SQL code, one entry per line.
    const std::vector<std::string>& sqlMessages() const { return sqlMessages_; }
    // The statement that failed, or empty when the failure was not a statement's.
    const std::string& statement() const { return statement_; }

    bool hasCode(long code) const;

private:
    std::vector<std::string> messages_;
    std::vector<long> errorCodes_;
    int sqlCode_ = 0;
    std::string sqlState_;
    std::vector<std::string> sqlMessages_;
    std::string statement_;
};

}  // namespace db
