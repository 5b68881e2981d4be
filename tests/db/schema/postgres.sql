CREATE COLLATION IF NOT EXISTS vq_nocase (provider = icu, locale = 'und-u-ks-level2', deterministic = false);

CREATE OR REPLACE FUNCTION soundex(value text) RETURNS text
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE
  s text COLLATE "C" := upper(value);
  result text := '';
  ch text COLLATE "C";
  code text;
  last text := '';
BEGIN
  FOR i IN 1..length(s) LOOP
    ch := substr(s, i, 1);
    CONTINUE WHEN position(ch IN 'ABCDEFGHIJKLMNOPQRSTUVWXYZ') = 0;
    code := translate(ch, 'AEIOUYHWBFPVCGJKQSXZDTLMNR', '000000..111122222222334556');
    IF result = '' THEN
      result := ch;
      last := code;
    ELSIF code = '.' THEN
      CONTINUE;
    ELSIF code = '0' THEN
      last := '0';
    ELSIF code <> last THEN
      result := result || code;
      last := code;
      EXIT WHEN length(result) = 4;
    END IF;
  END LOOP;
  IF result = '' THEN
    RETURN '';
  END IF;
  RETURN rpad(result, 4, '0');
END $$;

CREATE OR REPLACE FUNCTION newid() RETURNS text LANGUAGE sql VOLATILE PARALLEL SAFE AS $$ SELECT upper(gen_random_uuid()::text) $$;

CREATE OR REPLACE FUNCTION fnvq_getuniqueid(guid text) RETURNS text
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE
  alphabet constant text := '0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz{|';
  hex constant text := upper(regexp_replace(guid, '[^0-9A-Fa-f]', '', 'g'));
  pos integer := 1;
  len integer := coalesce(nullif(length(hex) % 3, 0), 3);
  val integer;
  result text := '';
BEGIN
  WHILE pos <= length(hex) LOOP
    val := ('x' || lpad(substr(hex, pos, len), 8, '0'))::bit(32)::integer;
    result := result || substr(alphabet, val / 64 + 1, 1) || substr(alphabet, val % 64 + 1, 1);
    pos := pos + len;
    len := 3;
  END LOOP;
  RETURN result;
END $$;

CREATE OR REPLACE FUNCTION justthedate(value timestamp) RETURNS timestamp LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT date_trunc('day', value) $$;

CREATE OR REPLACE FUNCTION justthetime(value timestamp) RETURNS timestamp LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT timestamp '1899-12-30' + date_trunc('second', value)::time $$;

CREATE TABLE ConnectLib (
  "programid" VARCHAR(30) COLLATE vq_nocase NOT NULL,
  "connstring" VARCHAR(500) COLLATE vq_nocase,
  "useinitial" INTEGER DEFAULT 0,
  "helpfile" VARCHAR(255) COLLATE vq_nocase,
  "logfile" VARCHAR(255) COLLATE vq_nocase,
  "uniquekey" VARCHAR(22),
  PRIMARY KEY ("programid")
);

CREATE TABLE RecordLocks (
  "lockname" VARCHAR(200) NOT NULL,
  "databasename" VARCHAR(30) COLLATE vq_nocase,
  "tablename" VARCHAR(100) COLLATE vq_nocase,
  "uniquekey" VARCHAR(22),
  "computername" VARCHAR(30) COLLATE vq_nocase,
  "username" VARCHAR(30) COLLATE vq_nocase,
  "programname" VARCHAR(30) COLLATE vq_nocase,
  "timelocked" TIMESTAMP,
  "processid" BIGINT,
  "processstart" VARCHAR(20) COLLATE vq_nocase,
  PRIMARY KEY ("lockname")
);

CREATE TABLE SchemaVersion (
  "version" INTEGER NOT NULL,
  "applied" TIMESTAMP,
  "comment" VARCHAR(200) COLLATE vq_nocase,
  PRIMARY KEY ("version")
);

CREATE TABLE PAWN_FRM (
  "pawntickno" VARCHAR(15) COLLATE vq_nocase,
  "borskbid" VARCHAR(15) COLLATE vq_nocase,
  "bbusiness" VARCHAR(30) COLLATE vq_nocase,
  "controlno" VARCHAR(15) COLLATE vq_nocase,
  "transdate" TIMESTAMP,
  "transtime" VARCHAR(5) COLLATE vq_nocase,
  "transtype" VARCHAR(10) COLLATE vq_nocase,
  "orskid" VARCHAR(15) COLLATE vq_nocase,
  "lname" VARCHAR(20) COLLATE vq_nocase,
  "fname" VARCHAR(15) COLLATE vq_nocase,
  "mname" VARCHAR(15) COLLATE vq_nocase,
  "title" VARCHAR(5) COLLATE vq_nocase,
  "dob" TIMESTAMP,
  "race" VARCHAR(1) COLLATE vq_nocase,
  "sex" VARCHAR(1) COLLATE vq_nocase,
  "enterd" TIMESTAMP,
  "entert" VARCHAR(5) COLLATE vq_nocase,
  "enterby" VARCHAR(10) COLLATE vq_nocase,
  "uniquekey" VARCHAR(22) NOT NULL,
  PRIMARY KEY ("uniquekey")
);

CREATE UNIQUE INDEX ux_pawn_frm_pawntickno ON PAWN_FRM ("pawntickno");

CREATE INDEX sx_pawn_frm_pawntickno ON PAWN_FRM ("pawntickno");

CREATE INDEX sx_pawn_frm_pawntickno_like ON PAWN_FRM ((upper("pawntickno")) COLLATE "C");

CREATE INDEX sx_pawn_frm_lname ON PAWN_FRM ("lname");

CREATE INDEX sx_pawn_frm_lname_like ON PAWN_FRM ((upper("lname")) COLLATE "C");

CREATE INDEX snx_pawn_frm_lname ON PAWN_FRM ((SOUNDEX("lname")));

CREATE INDEX sx_pawn_frm_fname ON PAWN_FRM ("fname");

CREATE INDEX sx_pawn_frm_fname_like ON PAWN_FRM ((upper("fname")) COLLATE "C");

CREATE INDEX sx_pawn_frm_bbusiness ON PAWN_FRM ("bbusiness");

CREATE INDEX sx_pawn_frm_bbusiness_like ON PAWN_FRM ((upper("bbusiness")) COLLATE "C");

CREATE INDEX sx_pawn_frm_borskbid ON PAWN_FRM ("borskbid");

CREATE INDEX sx_pawn_frm_borskbid_like ON PAWN_FRM ((upper("borskbid")) COLLATE "C");

CREATE INDEX sx_pawn_frm_controlno ON PAWN_FRM ("controlno");

CREATE INDEX sx_pawn_frm_controlno_like ON PAWN_FRM ((upper("controlno")) COLLATE "C");

CREATE INDEX sx_pawn_frm_orskid ON PAWN_FRM ("orskid");

CREATE INDEX sx_pawn_frm_orskid_like ON PAWN_FRM ((upper("orskid")) COLLATE "C");

CREATE INDEX ix_pawn_frm_transdate ON PAWN_FRM ("transdate");

CREATE INDEX ix_pawn_frm_dob ON PAWN_FRM ("dob");

CREATE TABLE PAWN_PRP (
  "pawntickno" VARCHAR(15) COLLATE vq_nocase,
  "transdate" TIMESTAMP,
  "transtime" VARCHAR(5) COLLATE vq_nocase,
  "code" VARCHAR(2) COLLATE vq_nocase,
  "ucrstatus" VARCHAR(1) COLLATE vq_nocase,
  "article" VARCHAR(25) COLLATE vq_nocase,
  "descript" VARCHAR(40) COLLATE vq_nocase,
  "serno" VARCHAR(20) COLLATE vq_nocase,
  "oan" VARCHAR(20) COLLATE vq_nocase,
  "modelno" VARCHAR(20) COLLATE vq_nocase,
  "brand" VARCHAR(40) COLLATE vq_nocase,
  "value" DOUBLE PRECISION,
  "ncictype" VARCHAR(1) COLLATE vq_nocase,
  "nciccode" VARCHAR(10) COLLATE vq_nocase,
  "valrecover" INTEGER,
  "recovered" TIMESTAMP,
  "price" DOUBLE PRECISION,
  "uniquekey" VARCHAR(22) NOT NULL,
  "holdflag" INTEGER DEFAULT 0,
  "fk_propertytype" VARCHAR(22),
  PRIMARY KEY ("uniquekey")
);

CREATE INDEX sx_pawn_prp_pawntickno ON PAWN_PRP ("pawntickno");

CREATE INDEX sx_pawn_prp_pawntickno_like ON PAWN_PRP ((upper("pawntickno")) COLLATE "C");

CREATE INDEX sx_pawn_prp_descript ON PAWN_PRP ("descript");

CREATE INDEX sx_pawn_prp_descript_like ON PAWN_PRP ((upper("descript")) COLLATE "C");

CREATE INDEX sx_pawn_prp_serno ON PAWN_PRP ("serno");

CREATE INDEX sx_pawn_prp_serno_like ON PAWN_PRP ((upper("serno")) COLLATE "C");

CREATE INDEX sx_pawn_prp_oan ON PAWN_PRP ("oan");

CREATE INDEX sx_pawn_prp_oan_like ON PAWN_PRP ((upper("oan")) COLLATE "C");

CREATE INDEX sx_pawn_prp_brand ON PAWN_PRP ("brand");

CREATE INDEX sx_pawn_prp_brand_like ON PAWN_PRP ((upper("brand")) COLLATE "C");

CREATE INDEX sx_pawn_prp_modelno ON PAWN_PRP ("modelno");

CREATE INDEX sx_pawn_prp_modelno_like ON PAWN_PRP ((upper("modelno")) COLLATE "C");

CREATE INDEX ix_pawn_prp_code_transdate ON PAWN_PRP ("code", "transdate");

CREATE INDEX ix_pawn_prp_fk_propertytype ON PAWN_PRP ("fk_propertytype");

CREATE TABLE PAWN_HIT (
  "uniquekey" VARCHAR(22) NOT NULL,
  "pawnrepno" VARCHAR(15) COLLATE vq_nocase,
  "propertykey" VARCHAR(22),
  "reportno" VARCHAR(15) COLLATE vq_nocase,
  "offpropkey" VARCHAR(22),
  "date" TIMESTAMP,
  "time" VARCHAR(5) COLLATE vq_nocase,
  "descript" VARCHAR(150) COLLATE vq_nocase,
  "hittext" TEXT COLLATE vq_nocase,
  "hitstatus" INTEGER,
  "archive" VARCHAR(1) COLLATE vq_nocase,
  PRIMARY KEY ("uniquekey")
);

CREATE INDEX ix_pawn_hit_pawnrepno_hitstatus ON PAWN_HIT ("pawnrepno", "hitstatus");

CREATE INDEX ix_pawn_hit_propertykey ON PAWN_HIT ("propertykey");

CREATE INDEX ix_pawn_hit_date_time ON PAWN_HIT ("date", "time");

CREATE TABLE PAWN_USR (
  "username" VARCHAR(30) COLLATE vq_nocase,
  "uniquekey" VARCHAR(22) NOT NULL,
  "borskbid" VARCHAR(15) COLLATE vq_nocase,
  "bbusiness" VARCHAR(30) COLLATE vq_nocase,
  "controlno" VARCHAR(15) COLLATE vq_nocase,
  "transdate" TIMESTAMP,
  "transtime" VARCHAR(5) COLLATE vq_nocase,
  "transtype" VARCHAR(10) COLLATE vq_nocase,
  PRIMARY KEY ("uniquekey")
);

CREATE UNIQUE INDEX ux_pawn_usr_username ON PAWN_USR ("username");

CREATE TABLE ErrorPwn (
  "date" TIMESTAMP,
  "time" VARCHAR(5) COLLATE vq_nocase,
  "user" VARCHAR(30) COLLATE vq_nocase,
  "errortype" VARCHAR(30) COLLATE vq_nocase,
  "errormess" TEXT COLLATE vq_nocase,
  "uniquekey" VARCHAR(22) NOT NULL,
  PRIMARY KEY ("uniquekey")
);

CREATE INDEX ix_errorpwn_date ON ErrorPwn ("date");

CREATE VIEW vwvq_PurgablePawnRecords AS
SELECT f.LName, f.FName, f.MName, f.DOB, f.Race, f.Sex, p.Article, p.Descript, p.Brand, p.ModelNo, p.UniqueKey, p.PawnTickNo
FROM PAWN_PRP p
JOIN PAWN_FRM f ON f.PAWNTICKNO = p.PAWNTICKNO
WHERE p.CODE = 'G' AND p.TRANSDATE < (LOCALTIMESTAMP - INTERVAL '60 days')
  AND (p.HOLDFLAG IS NULL OR p.HOLDFLAG <> 1);
