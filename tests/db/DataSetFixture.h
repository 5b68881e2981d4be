#pragma once

#include "TestSite.h"
#include "VqDBLib.h"
#include "VqMSAccess.h"

#include <gtest/gtest.h>
#include <memory>

// Tickets, their items and item types: a small shape of the pawn tables, enough to show how
// datasets read, post, lock and follow each other.
class DataSetFixture : public testing::Test {
protected:
    void SetUp() override {
        Site.Exec("CREATE TABLE TICKETS (UniqueKey VARCHAR(22) NOT NULL PRIMARY KEY, "
                  "TICKNO VARCHAR(15), LNAME VARCHAR(20))");
        Site.Exec("CREATE TABLE TYPES (UniqueKey VARCHAR(22) NOT NULL PRIMARY KEY, "
                  "Description VARCHAR(40))");
        Site.Exec("CREATE TABLE ITEMS (UniqueKey VARCHAR(22) NOT NULL PRIMARY KEY, "
                  "TICKNO VARCHAR(15), DESCRIPT VARCHAR(40) NOT NULL, VALUE DOUBLE PRECISION, "
                  "TRANSDATE TIMESTAMP, HOLDFLAG INTEGER DEFAULT 0, ARCHIVE VARCHAR(1), "
                  "FK_TYPE VARCHAR(22))");
        Site.Exec("INSERT INTO TICKETS VALUES ('T1', 'P-1', 'SMITH'), ('T2', 'P-2', 'JONES'), "
                  "('T3', 'P-3', 'BROWN')");
        Site.Exec("INSERT INTO TYPES VALUES ('K1', 'RING'), ('K2', 'GUITAR')");
        Site.Exec("INSERT INTO ITEMS VALUES "
                  "('I1', 'P-1', 'GOLD RING', 100, '2015-01-31', 0, NULL, 'K1'), "
                  "('I2', 'P-1', 'SILVER RING', 50, '2015-02-01 10:30:00', 1, 'X', 'K1'), "
                  "('I3', 'P-2', 'GUITAR', 300, NULL, 0, NULL, 'K2'), "
                  "('I4', 'P-2', 'AMP', 150, NULL, 0, NULL, NULL)");
    }

    // A query on its own connection, as another data module or program would have it.
    std::unique_ptr<TVqMSQuery> Query(TVqSQLDatabase& ADb, const QString& ASql) {
        auto q = std::make_unique<TVqMSQuery>();
        q->setObjectName(QStringLiteral("qryTest"));
        q->SetConnection(&ADb);
        q->SetSQLText(ASql);
        return q;
    }

    QVariant Scalar(const QString& ASql) { return QueryScalar(Site.Db(), ASql); }

    TTestSite Site;
};
