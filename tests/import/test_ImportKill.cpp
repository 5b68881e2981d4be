// A workstation that dies in the middle of the second pass: whatever instant it is killed at,
// every staged record is either still staged with nothing made of it, or gone with its
// customer, ticket and item all made; and a later pass finishes the rest.
#include "PawnImportFormat.h"
#include "SeededSite.h"
#include "VqRoutines.h"
#include "dmKDVRecImport.h"

#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>
#include <random>
#include <thread>

namespace {
namespace fmt = pawn_import_format;

constexpr int RecordsPerRun = 30;
constexpr int Runs = 20;

class ImportKill : public ::testing::Test {
protected:
    ImportKill() {
        Format = fmt::Configure(Site.Db());
        Stager.xsMBINO = fmt::Shop;
        Stager.xsFormatFK = Format;
    }

    void StageRecords(int ACount) {
        auto file = fmt::File(Records + 1, ACount);
        ASSERT_TRUE(Stager.ProcessImportFile(*file));
        Records += ACount;
    }

    // Starts the second pass in a process of its own and kills it once it has begun row
    // AKillAtRow and AExtraDelay has passed; with AKillAtRow 0 it runs to the end. Returns
    // the rows it began.
    int RunPass(int AKillAtRow, std::chrono::microseconds AExtraDelay) {
        QProcess runner;
        // A killed runner cannot remove its temporary files; they go with the test's folder.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), RunnerTemp.path());
        runner.setProcessEnvironment(environment);
        runner.start(IMPORT_RUNNER_PATH, {Site.ConnectString(), fmt::Shop, Format});
        EXPECT_TRUE(runner.waitForStarted(10000));
        int began = 0;
        bool done = false;
        while (!done && runner.state() != QProcess::NotRunning) {
            if (!runner.canReadLine() && !runner.waitForReadyRead(30000))
                break;
            while (runner.canReadLine()) {
                const QByteArray line = runner.readLine().trimmed();
                if (line.startsWith("ROW "))
                    began = line.mid(4).toInt();
                else if (line == "DONE")
                    done = true;
            }
            if (AKillAtRow > 0 && began >= AKillAtRow) {
                std::this_thread::sleep_for(AExtraDelay);
                runner.kill();
                break;
            }
        }
        runner.waitForFinished(30000);
        if (AKillAtRow == 0) {
            EXPECT_TRUE(done) << runner.readAllStandardError().toStdString();
            EXPECT_EQ(runner.exitCode(), 0);
        }
        return began;
    }

    // Checks every record staged so far; returns how many are done. One statement reads it
    // all: the killed runner's server session may still be committing, and separate reads
    // could see the staging row before the commit and the ticket after it.
    int CheckRecords() {
        QHash<QString, int> staged, items, people;
        QHash<QString, QStringList> tickets; // control -> last names of the linked people
        QSqlQuery q =
            Site.Db().RunSql("SELECT 'S', ControlNum, ControlNum FROM PawnImportStaging "
                             "UNION ALL SELECT 'T', f.CONTROLNO, m.LNAME FROM PAWN_FRM f "
                             "LEFT JOIN MNI m ON m.ORSKID = f.ORSKID "
                             "UNION ALL SELECT 'I', f.CONTROLNO, f.CONTROLNO FROM PAWN_PRP p "
                             "JOIN PAWN_FRM f ON f.PAWNTICKNO = p.PAWNTICKNO "
                             "UNION ALL SELECT 'P', LNAME, LNAME FROM MNI");
        while (q.next()) {
            const QString kind = q.value(0).toString();
            const QString key = q.value(1).toString().trimmed();
            if (kind == "S")
                ++staged[key];
            else if (kind == "T")
                tickets[key].append(q.value(2).toString().trimmed());
            else if (kind == "I")
                ++items[key];
            else
                ++people[key];
        }
        q.finish();
        int done = 0;
        for (int no = 1; no <= Records; ++no) {
            const QString control = fmt::Control(no);
            const QString last = fmt::LastName(no);
            const bool waiting = staged.value(control) == 1 && !tickets.contains(control) &&
                                 items.value(control) == 0 && people.value(last) == 0;
            const bool made = staged.value(control) == 0 &&
                              tickets.value(control) == QStringList{last} &&
                              items.value(control) == 1 && people.value(last) == 1;
            EXPECT_TRUE(waiting || made)
                << control.toStdString() << ": staged " << staged.value(control) << ", tickets "
                << tickets.value(control).join(',').toStdString() << ", items "
                << items.value(control) << ", people " << people.value(last);
            done += made;
        }
        return done;
    }

    TSeededSite Site;
    QString Format;
    TdtmKDVRecImport Stager;
    int Records = 0;
    // The runners' temporary folder.
    QTemporaryDir RunnerTemp;
};

TEST_F(ImportKill, EveryRecordIsWhollyMadeOrStillStaged) {
    const unsigned seed = qEnvironmentVariableIsSet("PAWN_KILL_SEED")
                              ? qEnvironmentVariableIntValue("PAWN_KILL_SEED")
                              : std::random_device()();
    SCOPED_TRACE("PAWN_KILL_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    int previous = 0;
    int partial = 0;
    for (int run = 1; run <= Runs && !HasFailure(); ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        StageRecords(RecordsPerRun);
        // Rows left by the run before come first, so the kill can fall on any of them.
        const int pending = Records - previous;
        const int killAt = std::uniform_int_distribution<int>(1, pending)(random);
        const auto delay =
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 3000)(random));
        RunPass(killAt, delay);
        const int done = CheckRecords();
        EXPECT_GE(done, previous);
        if (done > previous && done < Records)
            ++partial;
        previous = done;
    }
    // The kills fell inside passes, not only before or after them.
    EXPECT_GT(partial, 0);
    // A pass that is left to run finishes every record the killed ones left.
    RunPass(0, {});
    EXPECT_EQ(CheckRecords(), Records);
}
} // namespace
