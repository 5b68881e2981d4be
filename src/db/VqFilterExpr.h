#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

// A client-side filter expression over a record's fields, as in "archive = null" or
// "(STATUS = 'OPEN' OR STATUS = 'HOLD') AND VALUE >= 100":
//   comparisons  = <> != < > <= >=  and LIKE (with % and _), IS [NOT] NULL,
//   "= null" / "<> null" as null tests, AND, OR, NOT and parentheses;
//   operands are field names (bare or [bracketed]), 'text', numbers, NULL, TRUE, FALSE.
// Text comparisons ignore letter case, as the program's database comparisons do.
class TVqFilterExpr {
public:
    using TFieldReader = std::function<QVariant(const QString& AFieldName)>;

    // Raises EDatabaseError on a malformed expression.
    explicit TVqFilterExpr(const QString& AText);
    ~TVqFilterExpr();

    bool Evaluate(const TFieldReader& AReadField) const;
    // The field names the expression reads.
    QStringList FieldNames() const;

    struct Node;

private:
    std::unique_ptr<Node> FRoot;
};
