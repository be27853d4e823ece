// Every code of the catalog code tables with the label each place shows.
#include <gtest/gtest.h>

#include "catalog/code_tables.h"

using namespace catalog::codes;

TEST(CodeTables, FieldTypeLabelsPerPlace) {
    struct Case { int code; const char* page; const char* arg; const char* param; const char* report; const char* list; int button; };
    const Case cases[] = {
        {7, "Smallint", "Smallint", "Smallint", "SMALLINT", "smallint", 0},
        {8, "Integer", "Integer", "Integer", "INTEGER", "integer", 1},
        {9, "Quad", "Quad", "Quad", "QUAD", "Quad", 2},
        {10, "Float", "Float", "Float", "FLOAT", "Float", 3},
        {11, "D Float", "D_Float", "DFloat", "DFLOAT", "DFloat", 4},
        {12, "SQL Date", "SQL Date", "SQL Date", "DATE", "SQL Date", 5},
        {13, "Time", "Time", "Time", "TIME", "Time", 6},
        {14, "Char", "Char", "Char", "CHAR", "Char", 7},
        {16, "BigInt", "BigInt", "BigInt", "BIGINT", "BigInt", 8},
        {23, "Boolean", "Boolean", "Boolean", "BOOLEAN", "Boolean", 9},
        {27, "Double", "Double", "Double", "DOUBLE", "Double", 10},
        {35, "Date", "Date", "Date", "DATE", "Date", 11},
        {37, "Varchar", "Varchar", "Varchar", "VARCHAR", "Varchar", 12},
        {261, "Blob", "Blob", "Blob", "BLOB", "Blob", 13},
        {99, "", "", "", "<unknown>", "", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FieldTypeLabel(c.code, TypeLabel::RelationPage), c.page) << c.code;
        EXPECT_EQ(FieldTypeLabel(c.code, TypeLabel::ArgumentOrDomain), c.arg) << c.code;
        EXPECT_EQ(FieldTypeLabel(c.code, TypeLabel::Parameter), c.param) << c.code;
        EXPECT_EQ(FieldTypeLabel(c.code, TypeLabel::Report), c.report) << c.code;
        EXPECT_EQ(FieldTypeLabel(c.code, TypeLabel::ReportFieldList), c.list) << c.code;
        EXPECT_EQ(FieldTypeButton(c.code), c.button) << c.code;
    }
}

TEST(CodeTables, KeywordsFollowSubTypeAndDialect) {
    struct Case { int code, subType, dialect; const char* keyword; };
    const Case cases[] = {{35, 0, 1, "DATE"}, {35, 0, 3, "TIMESTAMP"}, {12, 0, 3, "DATE"}, {13, 0, 3, "TIME"},
                          {16, 0, 3, "BIGINT"}, {16, 1, 3, "NUMERIC"}, {16, 2, 3, "DECIMAL"}, {23, 0, 3, "BOOLEAN"},
                          {27, 0, 1, "DOUBLE PRECISION"}, {9, 0, 1, ""}, {11, 0, 1, ""}, {99, 0, 3, ""}};
    for (const auto& c : cases) EXPECT_EQ(FieldTypeKeyword(c.code, c.subType, c.dialect), c.keyword) << c.code;
}

TEST(CodeTables, SubTypesTriggersDependenciesAndTheRest) {
    EXPECT_EQ(BlobSubTypeButtons(SubTypeLabel::RelationPage), (std::vector<std::string>{"unsp.", "Text", "BLR", "ACL", "EDM"}));
    EXPECT_EQ(BlobSubTypeButton(5, SubTypeLabel::RelationPage), 4);
    EXPECT_EQ(BlobSubTypeButton(6, SubTypeLabel::RelationPage), -1);
    EXPECT_EQ(BlobSubTypeLabel(6, SubTypeLabel::Parameter), "desc");
    EXPECT_EQ(BlobSubTypeLabel(6, SubTypeLabel::DomainPage), "description of multi database transaction");
    EXPECT_EQ(BlobSubTypeLabel(3, SubTypeLabel::DomainPage), "ALC ( Access Control List )");
    EXPECT_EQ(TriggerTypeLabel(4), "After Update");
    EXPECT_EQ(TriggerTypeLabel(7), "");
    EXPECT_EQ(DependencyTypeLabel(3, DependencyLabel::Grid), "computed Field");
    EXPECT_EQ(DependencyTypeLabel(3, DependencyLabel::DependentGroup), "computed");
    EXPECT_EQ(DependencyTypeLabel(3, DependencyLabel::DependedOnGroup), "computed ");
    EXPECT_EQ(DependencyTypeLabel(6, DependencyLabel::Grid), "expression index");
    EXPECT_EQ(PrivilegeLabel("M"), "MEMBER OF");
    EXPECT_EQ(PrivilegeLabel("R"), "REFERENCE");
    EXPECT_EQ(ConstraintTypeText(5), "NOT NULL");
    EXPECT_EQ(ConstraintTypeText(0), "");
    EXPECT_EQ(MechanismLabel(1), "call by reference");
    EXPECT_EQ(ReferentialRuleLabel("RESTRICT"), "NO ACTION");
    EXPECT_EQ(ReferentialRuleLabel("CASCADE"), "CASCADE");
    EXPECT_EQ(ParameterDirectionLabel(1), "output");
}
