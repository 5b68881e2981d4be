/*
 * Lists statements written in the SQL Server style the program uses, each paired with the exact
 * text expected after rewriting it for SQLite and for PostgreSQL. Every entry is a TDialectCase,
 * and PrintTo lets a parameterised test report a case by its Name. The cases are grouped by
 * rewrite: TOP, bracketed names, database or schema qualifiers, table hints, ISNULL and GETDATE, =
 * ANY and LIKE. The last group holds text that both outputs must return unchanged. The expected
 * strings keep the input's spacing and line breaks wherever no rewrite applies, so any rewrite
 * that reflows text breaks these cases.
 */
#pragma once

#include <ostream>

// One statement as the program writes it and as each engine receives it. Every expected text
// is a complete statement that its engine accepts: test_DialectOnDatabase runs each one on a
// small fixture of these tables.
struct TDialectCase {
    // The case's identifier. PrintTo writes only this field, so a failure message shows something
    // like TopInFirstUnionMember rather than three long SQL texts.
    const char* Name;
    // The statement as the program sends it, with SQL Server forms such as TOP n, [names],
    // CFG.dbo. or Cfg.. prefixes, (NOLOCK) hints, ISNULL, GETDATE() and = ANY. Named parameters
    // such as :Name or :Count appear in the same form in both expected texts. In
    // TopCountAsParameter, for example, TOP (:Count) becomes LIMIT :Count.
    const char* Input;
    // The expected SQLite text. Hints and database or schema prefixes are dropped, but [bracketed]
    // names stay as written. ISNULL becomes IFNULL, GETDATE() becomes datetime('now','localtime'),
    // and = ANY (subquery) becomes IN (subquery). LIKE is left as is. A plain TOP n turns into
    // LIMIT n at the end of its own SELECT, placed before a trailing semicolon or line comment. In
    // TopInParenthesesBeforeSemicolon, TOP (5) ... ; gives ... LIMIT 5;.
    const char* SQLite;
    // The expected PostgreSQL text. A bracketed name becomes a lower-cased double-quoted name, so
    // [Primary] gives "primary". ISNULL becomes COALESCE, GETDATE() becomes LOCALTIMESTAMP, and =
    // ANY is kept. For each LIKE or NOT LIKE, both operands are wrapped as upper(left) COLLATE "C"
    // LIKE upper(right), and any ESCAPE character is wrapped in upper() too. An operand that is a
    // CASE expression or a || concatenation is left unwrapped, together with its whole comparison.
    const char* PostgreSQL;
};

// In the TOP cases, an ORDER BY on plain columns of one unaliased table gets the key-first form.
// The outer query keeps its select list and ORDER BY, and its WHERE becomes UNIQUEKEY IN (SELECT
// UNIQUEKEY FROM the table WHERE the original filter ORDER BY ... LIMIT n). In the first case, TOP
// 1000 becomes LIMIT 1000 inside that subquery, while ORDER BY PAWNTICKNO appears both inside and
// outside it. A TOP in a UNION or EXCEPT member instead becomes SELECT * FROM (member LIMIT n) AS
// vq_topN, with N counting 1, 2 in order through the statement, and a final ORDER BY of the union
// stays outside. The hint cases show (NOLOCK), WITH (UPDLOCK, ROWLOCK) and (readuncommitted)
// removed after a table or alias, even on their own line. Calls such as COUNT(...) and MAX (LName)
// survive in CallsAreNotHints.
inline constexpr TDialectCase DialectCases[] = {
    // SELECT TOP
    // A first page of rows in order from a table with a one-column key finds the keys first.
    {"TopBeforeOrderByFindsTheKeysFirst",
     "SELECT TOP 1000 PAWNTICKNO, LName\nFROM PAWN_FRM (readuncommitted)\nWHERE\n"
     "((LName LIKE :Name))\nORDER BY PAWNTICKNO",
     "SELECT PAWNTICKNO, LName\nFROM PAWN_FRM\nWHERE UNIQUEKEY IN (SELECT UNIQUEKEY FROM "
     "PAWN_FRM\nWHERE\n((LName LIKE :Name))\nORDER BY PAWNTICKNO LIMIT 1000)\nORDER BY "
     "PAWNTICKNO",
     "SELECT PAWNTICKNO, LName\nFROM PAWN_FRM\nWHERE UNIQUEKEY IN (SELECT UNIQUEKEY FROM "
     "PAWN_FRM\nWHERE\n((upper(LName) COLLATE \"C\" LIKE upper(:Name)))\nORDER BY PAWNTICKNO "
     "LIMIT 1000)\nORDER BY PAWNTICKNO"},
    {"TopKeyFirstKeepsComputedColumnsOutside",
     "SELECT TOP 2 PAWNTICKNO, (SELECT MIN(HITSTATUS) FROM PAWN_HIT WHERE PAWN_HIT.PAWNREPNO = "
     "PAWN_FRM.PAWNTICKNO) AS S FROM PAWN_FRM WHERE LName = 'A' ORDER BY [LName] DESC, "
     "PAWNTICKNO",
     "SELECT PAWNTICKNO, (SELECT MIN(HITSTATUS) FROM PAWN_HIT WHERE PAWN_HIT.PAWNREPNO = "
     "PAWN_FRM.PAWNTICKNO) AS S FROM PAWN_FRM WHERE UNIQUEKEY IN (SELECT UNIQUEKEY FROM PAWN_FRM "
     "WHERE LName = 'A' ORDER BY [LName] DESC, PAWNTICKNO LIMIT 2)\nORDER BY [LName] DESC, "
     "PAWNTICKNO",
     "SELECT PAWNTICKNO, (SELECT MIN(HITSTATUS) FROM PAWN_HIT WHERE PAWN_HIT.PAWNREPNO = "
     "PAWN_FRM.PAWNTICKNO) AS S FROM PAWN_FRM WHERE UNIQUEKEY IN (SELECT UNIQUEKEY FROM PAWN_FRM "
     "WHERE LName = 'A' ORDER BY \"lname\" DESC, PAWNTICKNO LIMIT 2)\nORDER BY \"lname\" DESC, "
     "PAWNTICKNO"},
    // An order by an expression, or a table with an alias, keeps the plain form.
    {"TopOrderByExpressionStaysPlain",
     "SELECT TOP 2 LName FROM PAWN_FRM WHERE LName = 'A' ORDER BY UPPER(LName)",
     "SELECT LName FROM PAWN_FRM WHERE LName = 'A' ORDER BY UPPER(LName) LIMIT 2",
     "SELECT LName FROM PAWN_FRM WHERE LName = 'A' ORDER BY UPPER(LName) LIMIT 2"},
    {"TopWithTableAliasStaysPlain",
     "SELECT TOP 2 f.LName FROM PAWN_FRM f WHERE f.LName = 'A' ORDER BY f.LName",
     "SELECT f.LName FROM PAWN_FRM f WHERE f.LName = 'A' ORDER BY f.LName LIMIT 2",
     "SELECT f.LName FROM PAWN_FRM f WHERE f.LName = 'A' ORDER BY f.LName LIMIT 2"},
    {"TopInParenthesesBeforeSemicolon", "SELECT TOP (5) PAWNTICKNO FROM PAWN_FRM;",
     "SELECT PAWNTICKNO FROM PAWN_FRM LIMIT 5;", "SELECT PAWNTICKNO FROM PAWN_FRM LIMIT 5;"},
    {"TopAfterDistinctWithTwoBlanks", "SELECT DISTINCT TOP 3  LName FROM PAWN_FRM ORDER BY LName",
     "SELECT DISTINCT  LName FROM PAWN_FRM ORDER BY LName LIMIT 3",
     "SELECT DISTINCT  LName FROM PAWN_FRM ORDER BY LName LIMIT 3"},
    {"TopWithHintAtEnd", "SELECT TOP 1 LName FROM PAWN_FRM WITH (NOLOCK)",
     "SELECT LName FROM PAWN_FRM LIMIT 1", "SELECT LName FROM PAWN_FRM LIMIT 1"},
    {"TopInAnySubquery",
     "SELECT LName FROM PAWN_FRM WHERE PAWNTICKNO = ANY (SELECT TOP 1 PAWNTICKNO FROM PAWN_PRP "
     "ORDER BY PAWNTICKNO DESC)",
     "SELECT LName FROM PAWN_FRM WHERE PAWNTICKNO IN (SELECT PAWNTICKNO FROM PAWN_PRP "
     "ORDER BY PAWNTICKNO DESC LIMIT 1)",
     "SELECT LName FROM PAWN_FRM WHERE PAWNTICKNO = ANY (SELECT PAWNTICKNO FROM PAWN_PRP "
     "ORDER BY PAWNTICKNO DESC LIMIT 1)"},
    {"TopInDerivedTableBeforeComment",
     "SELECT q.LName\nFROM (SELECT TOP 5 LName\n  FROM PAWN_FRM\n  ORDER BY LName -- by name\n) q\n"
     "ORDER BY q.LName",
     "SELECT q.LName\nFROM (SELECT LName\n  FROM PAWN_FRM\n  ORDER BY LName LIMIT 5 -- by name\n) "
     "q\n"
     "ORDER BY q.LName",
     "SELECT q.LName\nFROM (SELECT LName\n  FROM PAWN_FRM\n  ORDER BY LName LIMIT 5 -- by name\n) "
     "q\n"
     "ORDER BY q.LName"},
    {"TopOnTwoLevels",
     "SELECT TOP 2 LName FROM PAWN_FRM WHERE PAWNTICKNO IN (SELECT TOP 10 PAWNTICKNO FROM "
     "PAWN_PRP) ORDER BY LName",
     "SELECT LName FROM PAWN_FRM WHERE UNIQUEKEY IN (SELECT UNIQUEKEY FROM PAWN_FRM WHERE "
     "PAWNTICKNO IN (SELECT PAWNTICKNO FROM PAWN_PRP LIMIT 10) ORDER BY LName LIMIT 2)\nORDER BY "
     "LName",
     "SELECT LName FROM PAWN_FRM WHERE UNIQUEKEY IN (SELECT UNIQUEKEY FROM PAWN_FRM WHERE "
     "PAWNTICKNO IN (SELECT PAWNTICKNO FROM PAWN_PRP LIMIT 10) ORDER BY LName LIMIT 2)\nORDER BY "
     "LName"},
    {"TopInFirstUnionMember", "SELECT TOP 1 LName FROM PAWN_FRM UNION SELECT FName FROM PAWN_FRM",
     "SELECT * FROM (SELECT LName FROM PAWN_FRM LIMIT 1) AS vq_top1 UNION SELECT FName FROM "
     "PAWN_FRM",
     "SELECT * FROM (SELECT LName FROM PAWN_FRM LIMIT 1) AS vq_top1 UNION SELECT FName FROM "
     "PAWN_FRM"},
    {"TopInLastUnionMemberLeavesOrderByOutside",
     "SELECT LName FROM PAWN_FRM\nUNION ALL\nSELECT TOP 2 FName FROM PAWN_FRM\nORDER BY 1",
     "SELECT LName FROM PAWN_FRM\nUNION ALL\nSELECT * FROM (SELECT FName FROM PAWN_FRM LIMIT 2) AS "
     "vq_top1\nORDER BY 1",
     "SELECT LName FROM PAWN_FRM\nUNION ALL\nSELECT * FROM (SELECT FName FROM PAWN_FRM LIMIT 2) AS "
     "vq_top1\nORDER BY 1"},
    {"TopInEveryMemberOfCompoundSubquery",
     "SELECT LName FROM PAWN_FRM WHERE PAWNTICKNO IN (SELECT TOP 3 PAWNTICKNO FROM PAWN_PRP "
     "EXCEPT SELECT TOP (1) PAWNREPNO FROM PAWN_HIT)",
     "SELECT LName FROM PAWN_FRM WHERE PAWNTICKNO IN (SELECT * FROM (SELECT PAWNTICKNO FROM "
     "PAWN_PRP LIMIT 3) AS vq_top1 EXCEPT SELECT * FROM (SELECT PAWNREPNO FROM PAWN_HIT LIMIT 1) "
     "AS vq_top2)",
     "SELECT LName FROM PAWN_FRM WHERE PAWNTICKNO IN (SELECT * FROM (SELECT PAWNTICKNO FROM "
     "PAWN_PRP LIMIT 3) AS vq_top1 EXCEPT SELECT * FROM (SELECT PAWNREPNO FROM PAWN_HIT LIMIT 1) "
     "AS vq_top2)"},
    {"TopCountAsParameter", "SELECT TOP (:Count) LName FROM PAWN_FRM",
     "SELECT LName FROM PAWN_FRM LIMIT :Count", "SELECT LName FROM PAWN_FRM LIMIT :Count"},
    // [bracketed] names
    {"BracketsWithTopAndHint", "SELECT TOP 1 [Name] FROM EmpMast WITH (NOLOCK) WHERE PerNo = '7'",
     "SELECT [Name] FROM EmpMast WHERE PerNo = '7' LIMIT 1",
     "SELECT \"name\" FROM EmpMast WHERE PerNo = '7' LIMIT 1"},
    {"BracketedKeywordsAndParameters",
     "UPDATE Cfg..CfgIPCamera SET [CameraURL] = :URL, [Password] = :Password WHERE "
     "CameraName = :CameraName AND AgencyFKey = :AgencyFKey",
     "UPDATE CfgIPCamera SET [CameraURL] = :URL, [Password] = :Password WHERE "
     "CameraName = :CameraName AND AgencyFKey = :AgencyFKey",
     "UPDATE CfgIPCamera SET \"cameraurl\" = :URL, \"password\" = :Password WHERE "
     "CameraName = :CameraName AND AgencyFKey = :AgencyFKey"},
    // database-qualified names
    {"QualifiedWithDbo", "SELECT Description FROM CFG.dbo.CfgPropertyType ORDER BY Description",
     "SELECT Description FROM CfgPropertyType ORDER BY Description",
     "SELECT Description FROM CfgPropertyType ORDER BY Description"},
    {"QualifiedWithTwoDotsAndBrackets", "SELECT UniqueKey FROM Cfg..CfgAgncy WHERE [Primary] = 1",
     "SELECT UniqueKey FROM CfgAgncy WHERE [Primary] = 1",
     "SELECT UniqueKey FROM CfgAgncy WHERE \"primary\" = 1"},
    {"QualifiedAllBracketed", "SELECT StoreId FROM [CFG].[dbo].[IMPCFGBUSINESS]",
     "SELECT StoreId FROM [IMPCFGBUSINESS]", "SELECT StoreId FROM \"impcfgbusiness\""},
    {"SchemaOnly", "SELECT TOP 1 PerNo FROM dbo.Users WHERE UserName = 'ADMIN'",
     "SELECT PerNo FROM Users WHERE UserName = 'ADMIN' LIMIT 1",
     "SELECT PerNo FROM Users WHERE UserName = 'ADMIN' LIMIT 1"},
    {"QualifiedTablesWithAliasesAndHint",
     "SELECT Business.MBINo, MBI.Business FROM CFG.dbo.IMPCFGBUSINESS Business LEFT JOIN "
     "MBI.dbo.MBI MBI WITH (NOLOCK) ON MBI.ORSKBID = Business.MBINo",
     "SELECT Business.MBINo, MBI.Business FROM IMPCFGBUSINESS Business LEFT JOIN MBI MBI ON "
     "MBI.ORSKBID = Business.MBINo",
     "SELECT Business.MBINo, MBI.Business FROM IMPCFGBUSINESS Business LEFT JOIN MBI MBI ON "
     "MBI.ORSKBID = Business.MBINo"},
    {"QualifiedFunctionsAndGetDate",
     "INSERT INTO ErrorPwn ([Date], [time], [user], errortype, errormess, uniquekey) "
     "values(CFG.dbo.JustTheDate(GetDate()), :sTime, :sUser, :sEType, :sEMess, "
     "VQADMIN.dbo.fnvq_GetUniqueID(NEWID()))",
     "INSERT INTO ErrorPwn ([Date], [time], [user], errortype, errormess, uniquekey) "
     "values(JustTheDate(datetime('now','localtime')), :sTime, :sUser, :sEType, :sEMess, "
     "fnvq_GetUniqueID(NEWID()))",
     "INSERT INTO ErrorPwn (\"date\", \"time\", \"user\", errortype, errormess, uniquekey) "
     "values(JustTheDate(LOCALTIMESTAMP), :sTime, :sUser, :sEType, :sEMess, "
     "fnvq_GetUniqueID(NEWID()))"},
    // table hints
    {"HintsAfterAliasesBothForms",
     "SELECT F.LName FROM PAWN_FRM F (NOLOCK) JOIN PAWN_PRP P WITH (UPDLOCK, ROWLOCK) ON "
     "P.PAWNTICKNO = F.PAWNTICKNO",
     "SELECT F.LName FROM PAWN_FRM F JOIN PAWN_PRP P ON P.PAWNTICKNO = F.PAWNTICKNO",
     "SELECT F.LName FROM PAWN_FRM F JOIN PAWN_PRP P ON P.PAWNTICKNO = F.PAWNTICKNO"},
    {"HintOnItsOwnLine", "SELECT LName\nFROM PAWN_FRM\n  WITH (NOLOCK)\nWHERE LName = 'X'",
     "SELECT LName\nFROM PAWN_FRM\nWHERE LName = 'X'",
     "SELECT LName\nFROM PAWN_FRM\nWHERE LName = 'X'"},
    {"HintStartingALine", "SELECT LName\nFROM PAWN_FRM\n(readuncommitted) WHERE LName = 'X'",
     "SELECT LName\nFROM PAWN_FRM\nWHERE LName = 'X'",
     "SELECT LName\nFROM PAWN_FRM\nWHERE LName = 'X'"},
    {"CallsAreNotHints",
     "SELECT COUNT(PAWNTICKNO), MAX (LName) FROM PAWN_FRM WHERE SOUNDEX(LName) = SOUNDEX('ABC')",
     "SELECT COUNT(PAWNTICKNO), MAX (LName) FROM PAWN_FRM WHERE SOUNDEX(LName) = SOUNDEX('ABC')",
     "SELECT COUNT(PAWNTICKNO), MAX (LName) FROM PAWN_FRM WHERE SOUNDEX(LName) = SOUNDEX('ABC')"},
    // functions
    {"IsNullWithSubquery",
     "SELECT ISNULL((SELECT Office_No FROM EmpMast JOIN Users ON Users.PerNo = EmpMast.PerNo "
     "WHERE UserName = 'ADMIN'), '')",
     "SELECT IFNULL((SELECT Office_No FROM EmpMast JOIN Users ON Users.PerNo = EmpMast.PerNo "
     "WHERE UserName = 'ADMIN'), '')",
     "SELECT COALESCE((SELECT Office_No FROM EmpMast JOIN Users ON Users.PerNo = EmpMast.PerNo "
     "WHERE UserName = 'ADMIN'), '')"},
    {"IsNullAnyCaseButNotIsNullTest",
     "SELECT isnull (LName, '') FROM PAWN_FRM WHERE FName IS NULL OR FName IS NOT NULL",
     "SELECT IFNULL (LName, '') FROM PAWN_FRM WHERE FName IS NULL OR FName IS NOT NULL",
     "SELECT COALESCE (LName, '') FROM PAWN_FRM WHERE FName IS NULL OR FName IS NOT NULL"},
    {"GetDateAnyCase", "SELECT PAWNTICKNO FROM PAWN_FRM WHERE TRANSDATE < GETDATE ( )",
     "SELECT PAWNTICKNO FROM PAWN_FRM WHERE TRANSDATE < datetime('now','localtime')",
     "SELECT PAWNTICKNO FROM PAWN_FRM WHERE TRANSDATE < LOCALTIMESTAMP"},
    // = ANY
    {"EqualsAnyInFilterGroup",
     "SELECT LName FROM PAWN_FRM WHERE ((/*PAWN_PRP*/PAWNTICKNO = ANY (SELECT PAWNTICKNO FROM "
     "PAWN_PRP WHERE ((DESCRIPT LIKE 'RING%')))) AND (/*PAWN_HIT*/PAWNTICKNO=ANY(SELECT "
     "PAWNREPNO AS PAWNTICKNO FROM PAWN_HIT WHERE ((HITSTATUS IN (108002))))))",
     "SELECT LName FROM PAWN_FRM WHERE ((/*PAWN_PRP*/PAWNTICKNO IN (SELECT PAWNTICKNO FROM "
     "PAWN_PRP WHERE ((DESCRIPT LIKE 'RING%')))) AND (/*PAWN_HIT*/PAWNTICKNO IN(SELECT "
     "PAWNREPNO AS PAWNTICKNO FROM PAWN_HIT WHERE ((HITSTATUS IN (108002))))))",
     "SELECT LName FROM PAWN_FRM WHERE ((/*PAWN_PRP*/PAWNTICKNO = ANY (SELECT PAWNTICKNO FROM "
     "PAWN_PRP WHERE ((upper(DESCRIPT) COLLATE \"C\" LIKE upper('RING%'))))) AND "
     "(/*PAWN_HIT*/PAWNTICKNO=ANY(SELECT PAWNREPNO AS PAWNTICKNO FROM PAWN_HIT WHERE "
     "((HITSTATUS IN (108002))))))"},
    // LIKE: PostgreSQL matches upper-cased text in byte order, as its prefix indexes hold it
    {"LikeBeforeTopLimit", "SELECT TOP 5 LName FROM PAWN_FRM WHERE LName LIKE 'AB%'",
     "SELECT LName FROM PAWN_FRM WHERE LName LIKE 'AB%' LIMIT 5",
     "SELECT LName FROM PAWN_FRM WHERE upper(LName) COLLATE \"C\" LIKE upper('AB%') LIMIT 5"},
    {"NotLikeAndQualifiedColumns",
     "SELECT F.LName FROM PAWN_FRM F WHERE F.FName NOT LIKE 'X%' AND [F].[LName] LIKE 'A%'",
     "SELECT F.LName FROM PAWN_FRM F WHERE F.FName NOT LIKE 'X%' AND [F].[LName] LIKE 'A%'",
     "SELECT F.LName FROM PAWN_FRM F WHERE upper(F.FName) COLLATE \"C\" NOT LIKE upper('X%') "
     "AND upper(\"f\".\"lname\") COLLATE \"C\" LIKE upper('A%')"},
    {"LikeOnCallsAndParenthesisedOperands",
     "SELECT LName FROM PAWN_FRM WHERE ISNULL(FName, '') LIKE (LName) OR\n"
     "SOUNDEX (LName) LIKE 'A1%' OR (FName) LIKE SUBSTRING(LName, 1, 2)",
     "SELECT LName FROM PAWN_FRM WHERE IFNULL(FName, '') LIKE (LName) OR\n"
     "SOUNDEX (LName) LIKE 'A1%' OR (FName) LIKE SUBSTRING(LName, 1, 2)",
     "SELECT LName FROM PAWN_FRM WHERE upper(COALESCE(FName, '')) COLLATE \"C\" LIKE "
     "upper((LName)) OR\nupper(SOUNDEX (LName)) COLLATE \"C\" LIKE upper('A1%') OR "
     "upper((FName)) COLLATE \"C\" LIKE upper(SUBSTRING(LName, 1, 2))"},
    {"LikeWithParameters",
     "SELECT LName FROM PAWN_FRM WHERE LName LIKE :Name AND :Prefix NOT LIKE FName",
     "SELECT LName FROM PAWN_FRM WHERE LName LIKE :Name AND :Prefix NOT LIKE FName",
     "SELECT LName FROM PAWN_FRM WHERE upper(LName) COLLATE \"C\" LIKE upper(:Name) AND "
     "upper(:Prefix) COLLATE \"C\" NOT LIKE upper(FName)"},
    {"LikeWithEscape",
     "SELECT LName FROM PAWN_FRM WHERE LName LIKE 'AB!%%' ESCAPE '!' OR FName LIKE 'JOxHN' "
     "ESCAPE 'x'",
     "SELECT LName FROM PAWN_FRM WHERE LName LIKE 'AB!%%' ESCAPE '!' OR FName LIKE 'JOxHN' "
     "ESCAPE 'x'",
     "SELECT LName FROM PAWN_FRM WHERE upper(LName) COLLATE \"C\" LIKE upper('AB!%%') ESCAPE "
     "upper('!') OR upper(FName) COLLATE \"C\" LIKE upper('JOxHN') ESCAPE upper('x')"},
    // Wrapping only the nearest part of a larger operand would change what is compared.
    {"LikeOnUnrecognisedOperandsStays",
     "SELECT LName FROM PAWN_FRM WHERE CASE WHEN FName IS NULL THEN LName ELSE FName END LIKE "
     "'J%' OR LName LIKE FName || '%' OR FName || LName LIKE 'JA%'",
     "SELECT LName FROM PAWN_FRM WHERE CASE WHEN FName IS NULL THEN LName ELSE FName END LIKE "
     "'J%' OR LName LIKE FName || '%' OR FName || LName LIKE 'JA%'",
     "SELECT LName FROM PAWN_FRM WHERE CASE WHEN FName IS NULL THEN LName ELSE FName END LIKE "
     "'J%' OR LName LIKE FName || '%' OR FName || LName LIKE 'JA%'"},
    // text the rewrite must not touch
    {"StringLiteralUntouched",
     "SELECT 'SELECT TOP 5 [x] ISNULL( GetDate() dbo.T (nolock) = ANY ( a LIKE b' AS Txt FROM "
     "PAWN_FRM",
     "SELECT 'SELECT TOP 5 [x] ISNULL( GetDate() dbo.T (nolock) = ANY ( a LIKE b' AS Txt FROM "
     "PAWN_FRM",
     "SELECT 'SELECT TOP 5 [x] ISNULL( GetDate() dbo.T (nolock) = ANY ( a LIKE b' AS Txt FROM "
     "PAWN_FRM"},
    {"CommentsUntouched",
     "/* 000042-000000 */ SELECT LName -- TOP 5 [x] ISNULL( a LIKE b\nFROM PAWN_FRM /* (nolock) "
     "CFG.dbo.T a LIKE b */",
     "/* 000042-000000 */ SELECT LName -- TOP 5 [x] ISNULL( a LIKE b\nFROM PAWN_FRM /* (nolock) "
     "CFG.dbo.T a LIKE b */",
     "/* 000042-000000 */ SELECT LName -- TOP 5 [x] ISNULL( a LIKE b\nFROM PAWN_FRM /* (nolock) "
     "CFG.dbo.T a LIKE b */"},
    {"QuotedNameUntouched", "SELECT \"lname\" AS \"[x]\" FROM PAWN_FRM",
     "SELECT \"lname\" AS \"[x]\" FROM PAWN_FRM", "SELECT \"lname\" AS \"[x]\" FROM PAWN_FRM"},
};

// Names the case in failure messages instead of dumping its bytes.
inline void PrintTo(const TDialectCase& ACase, std::ostream* AOut) {
    *AOut << ACase.Name;
}
