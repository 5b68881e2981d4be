/*
 * Turns canonical SQL into text a Qt SQL driver can run, and runs it. PrepareSqlText has the
 * dialect rewrite the text, refuses a text holding more than one statement, then swaps each :name
 * parameter for the engine's positional placeholder and records the names in order. ExecSqlText
 * binds values by position, so the caller must pass them in the order of ParamNames. Each value
 * goes through ToDbValue first. A failed prepare or execute becomes an EDatabaseError carrying the
 * text from SqlErrorText.
 */
#include "VqSqlStatement.h"

#include "VqErrors.h"
#include "VqFormat.h"
#include "VqSQLDatabase.h"
#include "VqSqlClauses.h"
#include "VqSqlTokenizer.h"

#include <QSqlError>

namespace {
// Where the ":name" parameters of SQL text lie.
QList<TVqSqlSpan> ParamSpans(const QString& ASql) {
    // Without a colon there is none, and the text need not be scanned.
    if (!ASql.contains(u':'))
        return {};
    // The spans come from the tokenizer, so a colon inside a string, a quoted name or a comment is
    // never a parameter, and neither is the :: of a cast.
    QList<TVqSqlSpan> spans = SqlSpans(ASql);
    spans.removeIf([](const TVqSqlSpan& ASpan) { return ASpan.kind != TVqSqlToken::Param; });
    return spans;
}
} // namespace

TVqSqlText PrepareSqlText(const TVqSqlDialect& ADialect, const QString& ACanonicalSql) {
    TVqSqlText result;
    const QString sql = ADialect.Rewrite(ACanonicalSql);
    // One call runs one statement: the PostgreSQL driver would run every statement of the
    // text, and none of the program's statements needs more than one.
    if (HasSeveralStatements(sql))
        throw EDatabaseError(QStringLiteral("Only one statement may be run at a time."));
    // Runs between parameters are copied whole.
    result.Sql.reserve(sql.size());
    const TVqEngineTraits& traits = ADialect.Traits();
    int copied = 0;
    // Each use of a name gets its own number: on PostgreSQL "a = :Id or b = :Id" becomes "a = $1
    // or b = $2", with ParamNames {Id, Id}. Placeholder is given the 1-based position.
    for (const TVqSqlSpan& span : ParamSpans(sql)) {
        result.Sql += QStringView(sql).mid(copied, span.start - copied);
        result.Sql += traits.Placeholder(int(result.ParamNames.size()) + 1);
        // The name is stored without its leading colon.
        result.ParamNames.append(sql.mid(span.start + 1, span.end - span.start - 1));
        copied = span.end;
    }
    // This copies the tail after the last parameter, or the whole text when there is no parameter.
    result.Sql += QStringView(sql).mid(copied);
    return result;
}

QStringList SqlParamNames(const QString& ASql) {
    QStringList names;
    for (const TVqSqlSpan& span : ParamSpans(ASql)) {
        const QString name = ASql.mid(span.start + 1, span.end - span.start - 1);
        bool seen = false;
        for (const auto& n : names)
            seen = seen || n.compare(name, Qt::CaseInsensitive) == 0;
        if (!seen)
            names.append(name);
    }
    return names;
}

QVariant ToDbValue(const QVariant& AValue) {
    switch (AValue.typeId()) {
    case QMetaType::QDateTime:
        // A null date or yes/no value becomes a null of the stored type (text or int), so the
        // driver still binds a typed null; true becomes 1 and false 0.
        return AValue.isNull() ? QVariant(QMetaType::fromType<QString>())
                               : QVariant(DateTimeToIso(AValue.toDateTime()));
    case QMetaType::QDate:
        return AValue.isNull() ? QVariant(QMetaType::fromType<QString>())
                               : QVariant(AValue.toDate().toString(Qt::ISODate));
    case QMetaType::Bool:
        return AValue.isNull() ? QVariant(QMetaType::fromType<int>())
                               : QVariant(int(AValue.toBool()));
    default:
        return AValue;
    }
}

QString SqlErrorText(const QSqlError& AError) {
    // The database's own message is preferred; the driver's text is used only when the database
    // gave none, and the result is empty when both are.
    QString text = AError.databaseText().trimmed();
    if (text.isEmpty())
        text = AError.driverText().trimmed();
    return text;
}

void ExecSqlText(TVqSQLDatabase& ADatabase, QSqlQuery& AQuery, const TVqSqlText& AText,
                 const QVariantList& AValues) {
    ADatabase.EnsureConnected();
    // When there are no values, the text is executed directly, with no separate prepare step.
    if (AValues.isEmpty()) {
        if (!AQuery.exec(AText.Sql))
            throw EDatabaseError(SqlErrorText(AQuery.lastError()));
        return;
    }
    if (!AQuery.prepare(AText.Sql))
        throw EDatabaseError(SqlErrorText(AQuery.lastError()));
    // Qt's bindValue counts positions from 0, matching the order of the placeholders in AText.Sql.
    for (int i = 0; i < AValues.size(); ++i)
        AQuery.bindValue(i, ToDbValue(AValues[i]));
    if (!AQuery.exec())
        throw EDatabaseError(SqlErrorText(AQuery.lastError()));
}
