// The searches the pawn search frame sends, on demonstration sites: each through the program's
// layers (filters, dialect rewrite, dataset filled and walked) and as its final statement run
// bare with QSqlQuery. The sites are named, each by a label and its configuration file:
//   PAWN_BENCH_SITES="sqlite-1m=.../Velqora.ini postgres-1m=.../Velqora.ini" bench_search
// (bench/search-sites.sh makes sites of two sizes on both engines and runs this program).
#include "BareQuery.h"
#include "PawnSearchFilters.h"
#include "VelqoraCfg.h"
#include "VqDBLib.h"
#include "VqField.h"
#include "VqFormat.h"
#include "VqRoutines.h"
#include "VqServerFunctions.h"
#include "VqUniqueID.h"
#include "dmPawn.h"
#include "fraPawnSearch.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

namespace {
// A few tickets of a surname nobody else has: a prefix search that finds almost nothing.
const QString RareName = QStringLiteral("QUACKENBUSH");

struct TSearchCase {
    const char* Name;
    std::function<void(TPawnSearchFilters&, TFilterList&)> Set;
};

// One site: its pawn module, the search list over tblPawn, and the order the grid sorter gives
// the ticket list (ticket number, then its secondary fields).
struct TSite {
    std::unique_ptr<TdtmPawn> Pawn;
    TFilterList List;
    TPawnSearchFilters Filters{};

    explicit TSite(const QString& AConfigFile) {
        TVelqoraIni::SetCommandLineConfigFile(AConfigFile);
        Pawn = std::make_unique<TdtmPawn>();
        Pawn->tblPawn.SetOrderBy(QStringLiteral("PAWNTICKNO, TRANSDATE, TRANSTIME, UNIQUEKEY"));
        List.SetDataSet(&Pawn->tblPawn);
        Filters = AddPawnSearchFilters(List);
        addRareTickets();
    }

    void addRareTickets() {
        TVqSQLDatabase& db = Pawn->dbPawn;
        if (QueryScalar(db, "SELECT COUNT(*) FROM PAWN_FRM WHERE LNAME = :n", {RareName}).toInt())
            return;
        TVqTransaction t(db);
        for (int i = 0; i < 25; ++i)
            db.ExecSQL("INSERT INTO PAWN_FRM (PAWNTICKNO, LNAME, FNAME, TRANSDATE, UNIQUEKEY) "
                       "VALUES (:n, :l, 'BENCH', :d, :k)",
                       {QStringLiteral("RARE%1").arg(i, 6, 10, QLatin1Char('0')), RareName,
                        QDateTime(QDate::currentDate().addDays(-i * 30), QTime()), NewUniqueKey()});
        t.Commit();
    }

    void Prepare(const TSearchCase& ACase) {
        List.SetEnabled(false);
        List.ResetAllValues({ftFilter});
        ACase.Set(Filters, List);
    }
};

std::map<std::string, std::unique_ptr<TSite>> Sites;

const TSearchCase Cases[] = {
    {"LastNameCommonPrefix",
     [](TPawnSearchFilters& F, TFilterList& L) {
         F.LastName->SetFieldString("S");
         L.SetGroupsEnabled({TPawnSearchFilters::Customer}, true);
     }},
    {"LastNameRarePrefix",
     [](TPawnSearchFilters& F, TFilterList& L) {
         F.LastName->SetFieldString(RareName.left(6));
         L.SetGroupsEnabled({TPawnSearchFilters::Customer}, true);
     }},
    {"LastNameSoundex",
     [](TPawnSearchFilters& F, TFilterList& L) {
         F.LastName->SetFieldString("SMITH");
         F.LastName->SetUseSoundex(true);
         L.SetGroupsEnabled({TPawnSearchFilters::Customer}, true);
     }},
    {"TicketNumberPrefix",
     [](TPawnSearchFilters& F, TFilterList& L) {
         F.PawnNumber->SetFieldString(
             QStringLiteral("VPD%1PWN0001").arg(QDate::currentDate().year() % 100 - 1));
         L.SetGroupsEnabled({TPawnSearchFilters::IDNumbers}, true);
     }},
    {"ShopNamePrefix",
     [](TPawnSearchFilters& F, TFilterList& L) {
         F.ShopName->SetFieldString("RIVER");
         L.SetGroupsEnabled({TPawnSearchFilters::Shop}, true);
     }},
    {"OneMonthOfDates",
     [](TPawnSearchFilters& F, TFilterList& L) {
         const QDate from = QDate(QDate::currentDate().year() - 1, 3, 1);
         F.TransDate->SetFieldDateRange(
             {QDateTime(from, QTime()), QDateTime(from.addMonths(1).addDays(-1), QTime())});
         L.SetGroupsEnabled({TPawnSearchFilters::Date}, true);
     }},
    {"SerialNumberPrefix",
     [](TPawnSearchFilters& F, TFilterList& L) {
         F.SerialNumber->SetFieldString("12345");
         L.SetGroupsEnabled({TPawnSearchFilters::PropertyItems}, true);
     }},
    {"HitStatusConfirmed",
     [](TPawnSearchFilters& F, TFilterList& L) {
         F.HitStatus->SetFieldString("108001");
         L.SetGroupsEnabled({TPawnSearchFilters::PropertyItems}, true);
     }},
};

void BM_Layers(benchmark::State& AState, TSite* ASite, const TSearchCase* ACase) {
    ASite->Prepare(*ACase);
    TVqMSQuery& q = ASite->Pawn->tblPawn;
    // Once untimed, so both modes meet the same warm cache.
    ASite->List.ApplyFilter();
    for (auto _ : AState) {
        ASite->List.ApplyFilter();
        // Read as the grid reads, without moving the current row (which would load each
        // ticket's items).
        for (int row = 0; row < q.RecordCount(); ++row)
            for (int i = 0; i < q.FieldCount(); ++i)
                benchmark::DoNotOptimize(q.FieldValueAt(row, q.Fields(i)));
    }
    AState.counters["rows"] = q.RecordCount();
}

void BM_Bare(benchmark::State& AState, TSite* ASite, const TSearchCase* ACase) {
    ASite->Prepare(*ACase);
    ASite->List.ApplyFilter();
    TVqSQLDatabase& db = ASite->Pawn->dbPawn;
    const QString sql = db.Dialect().Rewrite(ASite->Pawn->tblPawn.SQLText());
    // Once untimed, so both modes meet the same warm cache.
    RunBareQuery(db.Handle(), sql);
    int rows = 0;
    for (auto _ : AState) {
        rows = RunBareQuery(db.Handle(), sql);
        if (rows < 0) {
            AState.SkipWithError("the statement failed");
            return;
        }
    }
    AState.counters["rows"] = rows;
}
// From pressing Search in the pawn search frame (customer tab, SMITH, MARY: under the limit, so
// no warning box stops the run) to the grid showing the rows.
void BM_SearchButton(benchmark::State& AState, TSite* ASite) {
    TfraPawnSearch::TSources sources;
    sources.Tickets = &ASite->Pawn->tblPawn;
    sources.ArticleTypes = &ASite->Pawn->tblCfgPropertyType;
    sources.HitStatuses = &ASite->Pawn->qryHitStatus;
    TfraPawnSearch frame(sources);
    QTableView grid;
    ASite->Pawn->dsPawn.AttachToView(&grid);
    frame.findChild<QTabWidget*>("pcSearch")
        ->setCurrentWidget(frame.findChild<QWidget*>("tsCustomerSearch"));
    frame.findChild<QLineEdit*>("edtLastName")->setText(QStringLiteral("SMITH"));
    frame.findChild<QLineEdit*>("edtFirstName")->setText(QStringLiteral("MARY"));
    frame.actApply->trigger();
    for (auto _ : AState) {
        frame.actApply->trigger();
        benchmark::DoNotOptimize(grid.model()->rowCount());
    }
    AState.counters["rows"] = grid.model()->rowCount();
}
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    FixProcessTimeZone();
    QApplication app(argc, argv);
    InstallServerFunctions();
    InstallServerRoutines();
    benchmark::Initialize(&argc, argv);
    for (const QString& entry :
         qEnvironmentVariable("PAWN_BENCH_SITES").split(u' ', Qt::SkipEmptyParts)) {
        const qsizetype equals = entry.indexOf(u'=');
        if (equals <= 0) {
            fprintf(stderr, "A site is label=configuration file, not %s\n", qPrintable(entry));
            return 2;
        }
        const std::string label = entry.left(equals).toStdString();
        TSite* site = (Sites[label] = std::make_unique<TSite>(entry.mid(equals + 1))).get();
        benchmark::RegisterBenchmark((label + "/SearchButtonLastName").c_str(), BM_SearchButton,
                                     site)
            ->Unit(benchmark::kMillisecond);
        for (const TSearchCase& c : Cases) {
            for (const auto& [mode, function] :
                 {std::pair{"layers", &BM_Layers}, std::pair{"bare", &BM_Bare}})
                benchmark::RegisterBenchmark((label + "/" + c.Name + "/" + mode).c_str(), function,
                                             site, &c)
                    ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Sites.clear();
    return 0;
}
