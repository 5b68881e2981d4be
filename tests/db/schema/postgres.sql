CREATE COLLATION IF NOT EXISTS vq_nocase (provider = icu, locale = 'und-u-ks-level2', deterministic = false);

CREATE OR REPLACE FUNCTION soundex(value text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
SELECT CASE WHEN l = '' THEN '' ELSE left(l, 1) || left(replace(substr(regexp_replace(replace(translate(l, 'AEIOUYHWBFPVCGJKQSXZDTLMNR', '000000..111122222222334556'), '.', ''), '(.)\1+', '\1', 'g'), 2), '0', '') || '000', 3) END
FROM (SELECT regexp_replace(upper(value) COLLATE "C", '[^A-Z]', '', 'g') AS l) s
$$;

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

CREATE OR REPLACE FUNCTION fnvq_isjuvenile2(dob timestamp, refdate timestamp, refdate2 timestamp, agegroup text) RETURNS integer
LANGUAGE plpgsql STABLE AS $$
DECLARE
  setting text COLLATE "C";
  age integer := 18;
BEGIN
  IF dob IS NULL OR refdate IS NULL THEN
    RETURN 0;
  END IF;
  SELECT trim(VariableValue) INTO setting FROM sharedini
   WHERE VariableGroup = 'JuvenileAges' AND VariableId = agegroup LIMIT 1;
  IF setting ~ '^[0-9]+$' THEN
    age := setting::integer;
  END IF;
  RETURN CASE WHEN dob::date > (refdate::date - make_interval(years => age)) THEN 1 ELSE 0 END;
END $$;

CREATE OR REPLACE FUNCTION justthedate(value timestamp) RETURNS timestamp LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT date_trunc('day', value) $$;

CREATE OR REPLACE FUNCTION justthetime(value timestamp) RETURNS timestamp LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT timestamp '1899-12-30' + date_trunc('second', value)::time $$;

CREATE OR REPLACE FUNCTION vq_unlink_large_object() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  gone oid := (to_jsonb(OLD) ->> TG_ARGV[0])::oid;
BEGIN
  IF gone IS NOT NULL AND (TG_OP = 'DELETE' OR gone IS DISTINCT FROM (to_jsonb(NEW) ->> TG_ARGV[0])::oid) AND EXISTS (SELECT 1 FROM pg_largeobject_metadata WHERE oid = gone) THEN
    PERFORM lo_unlink(gone);
  END IF;
  RETURN NULL;
END $$;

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

CREATE TABLE CFGAGNCY (
  "org_abbrev" VARCHAR(4) COLLATE vq_nocase,
  "org" VARCHAR(50) COLLATE vq_nocase,
  "org_county" VARCHAR(30) COLLATE vq_nocase,
  "org_state" VARCHAR(20) COLLATE vq_nocase,
  "org_statea" VARCHAR(2) COLLATE vq_nocase,
  "org_head" VARCHAR(50) COLLATE vq_nocase,
  "org_title" VARCHAR(50) COLLATE vq_nocase,
  "org_add" VARCHAR(50) COLLATE vq_nocase,
  "org_city" VARCHAR(30) COLLATE vq_nocase,
  "org_zip" VARCHAR(10) COLLATE vq_nocase,
  "org_madd" VARCHAR(50) COLLATE vq_nocase,
  "org_mcity" VARCHAR(30) COLLATE vq_nocase,
  "org_mstate" VARCHAR(2) COLLATE vq_nocase,
  "org_mzip" VARCHAR(10) COLLATE vq_nocase,
  "org_phone" VARCHAR(20) COLLATE vq_nocase,
  "ori" VARCHAR(9) COLLATE vq_nocase,
  "uniquekey" VARCHAR(22) NOT NULL,
  "pop_served" INTEGER,
  "primary" INTEGER DEFAULT 0,
  "serverkey" VARCHAR(22),
  PRIMARY KEY ("uniquekey")
);

CREATE INDEX ix_cfgagncy_org_abbrev ON CFGAGNCY ("org_abbrev");

CREATE TABLE CFGLOGO (
  "agency" VARCHAR(22),
  "agencylogo" BYTEA,
  "uniquekey" VARCHAR(22) NOT NULL,
  PRIMARY KEY ("uniquekey")
);

CREATE INDEX ix_cfglogo_agency ON CFGLOGO ("agency");

CREATE TABLE CfgNextNumber (
  "type" VARCHAR(3) COLLATE vq_nocase NOT NULL,
  "agency" VARCHAR(4) COLLATE vq_nocase NOT NULL DEFAULT '',
  "year" INTEGER NOT NULL,
  "serverkey" VARCHAR(22) NOT NULL DEFAULT '',
  "nextnumber" BIGINT NOT NULL DEFAULT 1,
  "uniquekey" VARCHAR(22) NOT NULL,
  PRIMARY KEY ("uniquekey")
);

CREATE UNIQUE INDEX ux_cfgnextnumber_type_agency_year_serverkey ON CfgNextNumber ("type", "agency", "year", "serverkey");

CREATE TABLE SHAREDINI (
  "variablegroup" VARCHAR(50) COLLATE vq_nocase,
  "variableid" VARCHAR(128) COLLATE vq_nocase,
  "variablevalue" TEXT COLLATE vq_nocase,
  "uniquekey" VARCHAR(22) NOT NULL,
  PRIMARY KEY ("uniquekey")
);

CREATE UNIQUE INDEX ux_sharedini_variablegroup_variableid ON SHAREDINI ("variablegroup", "variableid");

CREATE TABLE AREACODE (
  "areacode" VARCHAR(3) COLLATE vq_nocase,
  "uniquekey" VARCHAR(22) NOT NULL,
  PRIMARY KEY ("uniquekey")
);

CREATE TABLE CFGDivisions (
  "division" VARCHAR(50) COLLATE vq_nocase,
  "uniquekey" VARCHAR(22) NOT NULL,
  PRIMARY KEY ("uniquekey")
);

CREATE TABLE CfgPropertyType (
  "uniquekey" VARCHAR(22) NOT NULL,
  "description" VARCHAR(50) COLLATE vq_nocase,
  "include" INTEGER DEFAULT 0,
  "vehicle" INTEGER DEFAULT 0,
  "includepawnpurge" INTEGER DEFAULT 0,
  "firearm" INTEGER DEFAULT 0,
  "lastmodified" TIMESTAMP,
  "modifiedby" VARCHAR(10) COLLATE vq_nocase,
  PRIMARY KEY ("uniquekey")
);

CREATE TABLE cfgchoices (
  "id" INTEGER,
  "groupid" INTEGER,
  "choiceid" INTEGER,
  "longdescr" VARCHAR(50) COLLATE vq_nocase,
  "priority" INTEGER,
  "uniquekey" VARCHAR(22) NOT NULL,
  PRIMARY KEY ("uniquekey")
);

CREATE INDEX ix_cfgchoices_groupid_priority ON cfgchoices ("groupid", "priority");

CREATE TABLE CfgState (
  "code" VARCHAR(2) COLLATE vq_nocase,
  "descript" VARCHAR(30) COLLATE vq_nocase,
  "uniquekey" VARCHAR(22) NOT NULL,
  PRIMARY KEY ("uniquekey")
);

CREATE TABLE cfghair (
  "code" VARCHAR(3) COLLATE vq_nocase,
  "descript" VARCHAR(30) COLLATE vq_nocase,
  "uniquekey" VARCHAR(22) NOT NULL,
  PRIMARY KEY ("uniquekey")
);

CREATE TABLE cfgeyes (
  "code" VARCHAR(3) COLLATE vq_nocase,
  "descript" VARCHAR(30) COLLATE vq_nocase,
  "uniquekey" VARCHAR(22) NOT NULL,
  PRIMARY KEY ("uniquekey")
);

CREATE TABLE cfgrace (
  "race" VARCHAR(1) COLLATE vq_nocase,
  "descript" VARCHAR(30) COLLATE vq_nocase,
  "uniquekey" VARCHAR(22) NOT NULL,
  PRIMARY KEY ("uniquekey")
);

CREATE TABLE CfgStatusTYPE (
  "code" VARCHAR(10) COLLATE vq_nocase,
  "description" VARCHAR(50) COLLATE vq_nocase,
  "include" INTEGER DEFAULT 0,
  "uniquekey" VARCHAR(22) NOT NULL,
  PRIMARY KEY ("uniquekey")
);

CREATE TABLE CfgIPCamera (
  "cameraname" VARCHAR(25) COLLATE vq_nocase,
  "cameraurl" VARCHAR(100) COLLATE vq_nocase,
  "username" VARCHAR(25) COLLATE vq_nocase,
  "password" VARCHAR(128),
  "rotationangle" INTEGER,
  "agencyfkey" VARCHAR(22),
  "uniquekey" VARCHAR(22) NOT NULL,
  PRIMARY KEY ("uniquekey")
);

CREATE UNIQUE INDEX ux_cfgipcamera_cameraname_agencyfkey ON CfgIPCamera ("cameraname", "agencyfkey");

CREATE TABLE CFGUNIT (
  "org_abbrev" VARCHAR(4) COLLATE vq_nocase,
  "org_unit" VARCHAR(10) COLLATE vq_nocase,
  "geo_primary_area" VARCHAR(10) COLLATE vq_nocase,
  "uniquekey" VARCHAR(22) NOT NULL,
  PRIMARY KEY ("uniquekey")
);

CREATE TABLE CFG_PGEO (
  "geo_primary_area" VARCHAR(10) COLLATE vq_nocase,
  "uniquekey" VARCHAR(22) NOT NULL,
  PRIMARY KEY ("uniquekey")
);

CREATE TABLE CFGRANK (
  "rank" VARCHAR(20) COLLATE vq_nocase,
  "uniquekey" VARCHAR(22) NOT NULL,
  PRIMARY KEY ("uniquekey")
);

CREATE TABLE CFGPUNIT (
  "unitpos" VARCHAR(10) COLLATE vq_nocase,
  "uniquekey" VARCHAR(22) NOT NULL,
  PRIMARY KEY ("uniquekey")
);

CREATE TABLE CFGPOSIT (
  "position" VARCHAR(30) COLLATE vq_nocase,
  "uniquekey" VARCHAR(22) NOT NULL,
  PRIMARY KEY ("uniquekey")
);

CREATE TABLE PAGE_GTW (
  "gateway" VARCHAR(50) COLLATE vq_nocase,
  "uniquekey" VARCHAR(22) NOT NULL,
  PRIMARY KEY ("uniquekey")
);

CREATE TABLE CfgTerminateReason (
  "description" VARCHAR(50) COLLATE vq_nocase,
  "uniquekey" VARCHAR(22) NOT NULL,
  PRIMARY KEY ("uniquekey")
);

CREATE TABLE CfgEmpMastHistType (
  "description" VARCHAR(50) COLLATE vq_nocase,
  "uniquekey" VARCHAR(22) NOT NULL,
  PRIMARY KEY ("uniquekey")
);

CREATE TABLE CFGSTATES (
  "state" VARCHAR(30) COLLATE vq_nocase,
  "uniquekey" VARCHAR(22) NOT NULL,
  PRIMARY KEY ("uniquekey")
);

CREATE TABLE CFGRACE_FBI (
  "fbi_racecode" VARCHAR(2) COLLATE vq_nocase,
  "uniquekey" VARCHAR(22) NOT NULL,
  PRIMARY KEY ("uniquekey")
);

CREATE TABLE CFGHAIR_FBI (
  "fbi_haircode" VARCHAR(3) COLLATE vq_nocase,
  "uniquekey" VARCHAR(22) NOT NULL,
  PRIMARY KEY ("uniquekey")
);

CREATE TABLE CFGEYES_FBI (
  "fbi_eyescode" VARCHAR(3) COLLATE vq_nocase,
  "uniquekey" VARCHAR(22) NOT NULL,
  PRIMARY KEY ("uniquekey")
);

CREATE TABLE NCICCODE (
  "descript" VARCHAR(50) COLLATE vq_nocase,
  "uniquekey" VARCHAR(22) NOT NULL,
  PRIMARY KEY ("uniquekey")
);

CREATE TABLE GANGCFG (
  "name" VARCHAR(50) COLLATE vq_nocase,
  "uniquekey" VARCHAR(22) NOT NULL,
  PRIMARY KEY ("uniquekey")
);

CREATE TABLE VEHCLR (
  "descript" VARCHAR(30) COLLATE vq_nocase,
  "uniquekey" VARCHAR(22) NOT NULL,
  PRIMARY KEY ("uniquekey")
);

CREATE TABLE VEHSTYLE (
  "bodystyle" VARCHAR(30) COLLATE vq_nocase,
  "uniquekey" VARCHAR(22) NOT NULL,
  PRIMARY KEY ("uniquekey")
);

CREATE TABLE CADGEO (
  "street" VARCHAR(50) COLLATE vq_nocase,
  "uniquekey" VARCHAR(22) NOT NULL,
  PRIMARY KEY ("uniquekey")
);

CREATE TABLE CADGEOAREANAMES (
  "geo_primary_name" VARCHAR(30) COLLATE vq_nocase,
  "geo_law_sub1_name" VARCHAR(30) COLLATE vq_nocase,
  "geo_law_sub2_name" VARCHAR(30) COLLATE vq_nocase,
  "geo_law_sub3_name" VARCHAR(30) COLLATE vq_nocase,
  "geo_fire_sub1_name" VARCHAR(30) COLLATE vq_nocase,
  "geo_fire_sub2_name" VARCHAR(30) COLLATE vq_nocase,
  "geo_fire_sub3_name" VARCHAR(30) COLLATE vq_nocase,
  "geo_ems_sub1_name" VARCHAR(30) COLLATE vq_nocase,
  "geo_ems_sub2_name" VARCHAR(30) COLLATE vq_nocase,
  "geo_ems_sub3_name" VARCHAR(30) COLLATE vq_nocase,
  "geo_primary_short" VARCHAR(4) COLLATE vq_nocase,
  "geo_law_sub1_short" VARCHAR(4) COLLATE vq_nocase,
  "geo_law_sub2_short" VARCHAR(4) COLLATE vq_nocase,
  "uniquekey" VARCHAR(22) NOT NULL,
  PRIMARY KEY ("uniquekey")
);

CREATE TABLE EmpMast (
  "uniquekey" VARCHAR(22) NOT NULL,
  "perno" VARCHAR(10) COLLATE vq_nocase,
  "ssn" VARCHAR(11) COLLATE vq_nocase,
  "fname" VARCHAR(15) COLLATE vq_nocase,
  "mname" VARCHAR(15) COLLATE vq_nocase,
  "lname" VARCHAR(20) COLLATE vq_nocase,
  "name" VARCHAR(50) COLLATE vq_nocase,
  "title" VARCHAR(30) COLLATE vq_nocase,
  "unit" VARCHAR(10) COLLATE vq_nocase,
  "rank" VARCHAR(20) COLLATE vq_nocase,
  "empid" VARCHAR(10) COLLATE vq_nocase,
  "badge_number" VARCHAR(10) COLLATE vq_nocase,
  "callno" VARCHAR(10) COLLATE vq_nocase,
  "division" VARCHAR(22),
  "agency" VARCHAR(4) COLLATE vq_nocase,
  "primaryagency" VARCHAR(4) COLLATE vq_nocase,
  "office_no" VARCHAR(20) COLLATE vq_nocase,
  "hide" INTEGER DEFAULT 0,
  "isapparatus" INTEGER DEFAULT 0,
  PRIMARY KEY ("uniquekey")
);

CREATE INDEX ix_empmast_perno ON EmpMast ("perno");

CREATE INDEX ix_empmast_callno ON EmpMast ("callno");

CREATE TABLE Users (
  "uniquekey" VARCHAR(22) NOT NULL,
  "username" VARCHAR(15) COLLATE vq_nocase NOT NULL,
  "perno" VARCHAR(10) COLLATE vq_nocase,
  "windowsusername" VARCHAR(30) COLLATE vq_nocase,
  "usewindowsauthentication" INTEGER DEFAULT 0,
  "encryptedpassword" VARCHAR(128),
  "pwdlastchanged" TIMESTAMP,
  "pwdchangenow" INTEGER DEFAULT 0,
  "failedlogins" INTEGER NOT NULL DEFAULT 0,
  "lockeduntil" TIMESTAMP,
  "lastfailedlogin" TIMESTAMP,
  PRIMARY KEY ("uniquekey")
);

CREATE UNIQUE INDEX ux_users_username ON Users ("username");

CREATE INDEX ix_users_perno ON Users ("perno");

CREATE INDEX ix_users_windowsusername ON Users ("windowsusername");

CREATE TABLE LoginFailures (
  "username" VARCHAR(15) COLLATE vq_nocase NOT NULL,
  "failedlogins" INTEGER NOT NULL DEFAULT 0,
  "lockeduntil" TIMESTAMP,
  "lastfailedlogin" TIMESTAMP,
  PRIMARY KEY ("username")
);

CREATE INDEX ix_loginfailures_lastfailedlogin ON LoginFailures ("lastfailedlogin");

CREATE TABLE LoginHistory (
  "uniquekey" VARCHAR(22) NOT NULL,
  "logintime" TIMESTAMP NOT NULL,
  "username" VARCHAR(15) COLLATE vq_nocase,
  "success" INTEGER DEFAULT 0,
  "primarylogin" INTEGER DEFAULT 0,
  "modulename" VARCHAR(128) COLLATE vq_nocase,
  "moduleversion" VARCHAR(128) COLLATE vq_nocase,
  "computername" VARCHAR(64) COLLATE vq_nocase,
  "loginsessionkey" VARCHAR(22),
  PRIMARY KEY ("uniquekey")
);

CREATE INDEX ix_loginhistory_username_logintime ON LoginHistory ("username", "logintime");

CREATE TABLE LoginSessions (
  "uniquekey" VARCHAR(22) NOT NULL,
  "username" VARCHAR(15) COLLATE vq_nocase,
  "logintime" TIMESTAMP NOT NULL,
  "logouttime" TIMESTAMP,
  "modulename" VARCHAR(128) COLLATE vq_nocase,
  "moduleversion" VARCHAR(128) COLLATE vq_nocase,
  "computername" VARCHAR(64) COLLATE vq_nocase,
  PRIMARY KEY ("uniquekey")
);

CREATE INDEX ix_loginsessions_username ON LoginSessions ("username");

CREATE TABLE SavedSearches (
  "uniquekey" VARCHAR(22) NOT NULL,
  "programname" VARCHAR(50) COLLATE vq_nocase,
  "perno" VARCHAR(10) COLLATE vq_nocase,
  "searchname" VARCHAR(100) COLLATE vq_nocase,
  "searchstate" TEXT COLLATE vq_nocase,
  "searchsummary" TEXT COLLATE vq_nocase,
  PRIMARY KEY ("uniquekey")
);

CREATE UNIQUE INDEX ux_savedsearches_programname_perno_searchname ON SavedSearches ("programname", "perno", "searchname");

CREATE TABLE ACCESSv4 (
  "suite" VARCHAR(20) COLLATE vq_nocase,
  "module" VARCHAR(30) COLLATE vq_nocase,
  "section" VARCHAR(30) COLLATE vq_nocase,
  "level" VARCHAR(10) COLLATE vq_nocase,
  "perno" VARCHAR(10) COLLATE vq_nocase,
  "uniquekey" VARCHAR(22) NOT NULL,
  PRIMARY KEY ("uniquekey")
);

CREATE UNIQUE INDEX ux_accessv4_perno_suite_module_section ON ACCESSv4 ("perno", "suite", "module", "section");

CREATE TABLE UAMODULES (
  "suite" VARCHAR(20) COLLATE vq_nocase,
  "module" VARCHAR(30) COLLATE vq_nocase,
  "section" VARCHAR(30) COLLATE vq_nocase,
  "level" VARCHAR(10) COLLATE vq_nocase,
  "moduledesc" VARCHAR(100) COLLATE vq_nocase,
  "sectiondesc" VARCHAR(100) COLLATE vq_nocase,
  "leveldesc" VARCHAR(100) COLLATE vq_nocase,
  "available" INTEGER DEFAULT 0,
  "uniquekey" VARCHAR(22) NOT NULL,
  PRIMARY KEY ("uniquekey")
);

CREATE UNIQUE INDEX ux_uamodules_suite_module_section_level ON UAMODULES ("suite", "module", "section", "level");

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

CREATE INDEX sx_pawn_frm_pawntickno ON PAWN_FRM ("pawntickno", "transdate", "transtime", "uniquekey", "lname", "fname", "bbusiness");

CREATE INDEX sx_pawn_frm_pawntickno_like ON PAWN_FRM ((upper("pawntickno")) COLLATE "C", "pawntickno", "transdate", "transtime", "uniquekey", "lname", "fname", "bbusiness");

CREATE INDEX sx_pawn_frm_lname ON PAWN_FRM ("lname", "fname", "mname", "pawntickno", "transdate", "transtime", "uniquekey");

CREATE INDEX sx_pawn_frm_lname_like ON PAWN_FRM ((upper("lname")) COLLATE "C", "lname", "fname", "mname", "pawntickno", "transdate", "transtime", "uniquekey");

CREATE INDEX snx_pawn_frm_lname ON PAWN_FRM ((SOUNDEX("lname")), "pawntickno", "transdate", "transtime", "uniquekey", "fname", "mname", "lname");

CREATE INDEX sx_pawn_frm_fname ON PAWN_FRM ("fname", "pawntickno", "transdate", "transtime", "uniquekey");

CREATE INDEX sx_pawn_frm_fname_like ON PAWN_FRM ((upper("fname")) COLLATE "C", "fname", "pawntickno", "transdate", "transtime", "uniquekey");

CREATE INDEX sx_pawn_frm_bbusiness ON PAWN_FRM ("bbusiness", "pawntickno", "transdate", "transtime", "uniquekey");

CREATE INDEX sx_pawn_frm_bbusiness_like ON PAWN_FRM ((upper("bbusiness")) COLLATE "C", "bbusiness", "pawntickno", "transdate", "transtime", "uniquekey");

CREATE INDEX sx_pawn_frm_borskbid ON PAWN_FRM ("borskbid");

CREATE INDEX sx_pawn_frm_borskbid_like ON PAWN_FRM ((upper("borskbid")) COLLATE "C");

CREATE INDEX sx_pawn_frm_controlno ON PAWN_FRM ("controlno", "pawntickno", "transdate", "transtime", "uniquekey");

CREATE INDEX sx_pawn_frm_controlno_like ON PAWN_FRM ((upper("controlno")) COLLATE "C", "controlno", "pawntickno", "transdate", "transtime", "uniquekey");

CREATE INDEX sx_pawn_frm_orskid ON PAWN_FRM ("orskid");

CREATE INDEX sx_pawn_frm_orskid_like ON PAWN_FRM ((upper("orskid")) COLLATE "C");

CREATE INDEX ix_pawn_frm_transdate ON PAWN_FRM ("transdate", "pawntickno", "transtime", "uniquekey");

CREATE INDEX ix_pawn_frm_dob ON PAWN_FRM ("dob");

CREATE INDEX ix_pawn_frm_borskbid_controlno_transdate ON PAWN_FRM ("borskbid", "controlno", "transdate");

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

CREATE TABLE MNI (
  "orskid" VARCHAR(15) COLLATE vq_nocase,
  "lname" VARCHAR(20) COLLATE vq_nocase,
  "fname" VARCHAR(15) COLLATE vq_nocase,
  "mname" VARCHAR(15) COLLATE vq_nocase,
  "title" VARCHAR(5) COLLATE vq_nocase,
  "dob" TIMESTAMP,
  "race" VARCHAR(1) COLLATE vq_nocase,
  "sex" VARCHAR(1) COLLATE vq_nocase,
  "i_regsxpr" INTEGER DEFAULT 0,
  "uniquekey" VARCHAR(22) NOT NULL,
  PRIMARY KEY ("uniquekey")
);

CREATE INDEX sx_mni_orskid ON MNI ("orskid");

CREATE INDEX sx_mni_orskid_like ON MNI ((upper("orskid")) COLLATE "C");

CREATE INDEX sx_mni_lname ON MNI ("lname");

CREATE INDEX sx_mni_lname_like ON MNI ((upper("lname")) COLLATE "C");

CREATE INDEX snx_mni_lname ON MNI ((SOUNDEX("lname")));

CREATE INDEX sx_mni_fname ON MNI ("fname");

CREATE INDEX sx_mni_fname_like ON MNI ((upper("fname")) COLLATE "C");

CREATE INDEX ix_mni_lname_fname ON MNI ("lname", "fname");

CREATE TABLE MBI (
  "orskbid" VARCHAR(15) COLLATE vq_nocase,
  "business" VARCHAR(30) COLLATE vq_nocase,
  "uniquekey" VARCHAR(22) NOT NULL,
  "address" VARCHAR(40) COLLATE vq_nocase,
  "city" VARCHAR(25) COLLATE vq_nocase,
  "state" VARCHAR(2) COLLATE vq_nocase,
  "zip" VARCHAR(10) COLLATE vq_nocase,
  "phone" VARCHAR(15) COLLATE vq_nocase,
  PRIMARY KEY ("uniquekey")
);

CREATE INDEX sx_mbi_orskbid ON MBI ("orskbid");

CREATE INDEX sx_mbi_orskbid_like ON MBI ((upper("orskbid")) COLLATE "C");

CREATE INDEX sx_mbi_business ON MBI ("business");

CREATE INDEX sx_mbi_business_like ON MBI ((upper("business")) COLLATE "C");

CREATE INDEX snx_mbi_business ON MBI ((SOUNDEX("business")));

CREATE INDEX sx_mbi_city ON MBI ("city");

CREATE INDEX sx_mbi_city_like ON MBI ((upper("city")) COLLATE "C");

CREATE TABLE OFFENSE (
  "uniquekey" VARCHAR(22) NOT NULL,
  "reportno" VARCHAR(15) COLLATE vq_nocase,
  "agency" VARCHAR(4) COLLATE vq_nocase,
  "reportdate" TIMESTAMP,
  "reporttime" VARCHAR(5) COLLATE vq_nocase,
  "occurdate" TIMESTAMP,
  "occurtime" VARCHAR(5) COLLATE vq_nocase,
  "narrative" TEXT COLLATE vq_nocase,
  PRIMARY KEY ("uniquekey")
);

CREATE INDEX ix_offense_reportno ON OFFENSE ("reportno");

CREATE INDEX ix_offense_reportdate ON OFFENSE ("reportdate");

CREATE TABLE OFFPROP (
  "uniquekey" VARCHAR(22) NOT NULL,
  "reportno" VARCHAR(15) COLLATE vq_nocase,
  "descript" VARCHAR(40) COLLATE vq_nocase,
  "serno" VARCHAR(20) COLLATE vq_nocase,
  "oan" VARCHAR(20) COLLATE vq_nocase,
  "brand" VARCHAR(40) COLLATE vq_nocase,
  "modelno" VARCHAR(20) COLLATE vq_nocase,
  "value" DOUBLE PRECISION,
  PRIMARY KEY ("uniquekey")
);

CREATE INDEX ix_offprop_reportno ON OFFPROP ("reportno");

CREATE INDEX sx_offprop_serno ON OFFPROP ("serno");

CREATE INDEX sx_offprop_serno_like ON OFFPROP ((upper("serno")) COLLATE "C");

CREATE INDEX sx_offprop_oan ON OFFPROP ("oan");

CREATE INDEX sx_offprop_oan_like ON OFFPROP ((upper("oan")) COLLATE "C");

CREATE TABLE CFGARRTYPE (
  "arresttype" VARCHAR(10) COLLATE vq_nocase,
  "longdescription" VARCHAR(60) COLLATE vq_nocase,
  "groupid" INTEGER,
  "uniquekey" VARCHAR(22) NOT NULL,
  PRIMARY KEY ("uniquekey")
);

CREATE INDEX ix_cfgarrtype_groupid ON CFGARRTYPE ("groupid");

CREATE TABLE ImpCfgFormat (
  "uniquekey" VARCHAR(22) NOT NULL,
  "exportingdescription" VARCHAR(55) COLLATE vq_nocase,
  "application" VARCHAR(30) COLLATE vq_nocase,
  "fileformat" VARCHAR(15) COLLATE vq_nocase,
  "publishlocation" VARCHAR(255) COLLATE vq_nocase,
  "successlocation" VARCHAR(255) COLLATE vq_nocase,
  "faillocation" VARCHAR(255) COLLATE vq_nocase,
  "timersetting" INTEGER,
  "agencydownload" VARCHAR(255) COLLATE vq_nocase,
  "comments" TEXT COLLATE vq_nocase,
  PRIMARY KEY ("uniquekey")
);

CREATE INDEX ix_impcfgformat_exportingdescription ON ImpCfgFormat ("exportingdescription");

CREATE INDEX ix_impcfgformat_application ON ImpCfgFormat ("application");

CREATE TABLE IMPCFGBUSINESS (
  "uniquekey" VARCHAR(22) NOT NULL,
  "mbino" VARCHAR(15) COLLATE vq_nocase,
  "businessname" VARCHAR(30) COLLATE vq_nocase,
  "fkformat" VARCHAR(22),
  "storeid" VARCHAR(50),
  "storename" VARCHAR(50) COLLATE vq_nocase,
  PRIMARY KEY ("uniquekey")
);

CREATE INDEX ix_impcfgbusiness_mbino_fkformat ON IMPCFGBUSINESS ("mbino", "fkformat");

CREATE INDEX ix_impcfgbusiness_fkformat ON IMPCFGBUSINESS ("fkformat");

CREATE INDEX ix_impcfgbusiness_storeid ON IMPCFGBUSINESS ("storeid");

CREATE TABLE ImpCfgElement (
  "uniquekey" VARCHAR(22) NOT NULL,
  "fkformat" VARCHAR(22),
  "importfieldname" VARCHAR(50) COLLATE vq_nocase,
  "fkcategory" VARCHAR(22),
  "includeflag" INTEGER DEFAULT 0,
  PRIMARY KEY ("uniquekey")
);

CREATE INDEX ix_impcfgelement_fkformat ON ImpCfgElement ("fkformat");

CREATE INDEX ix_impcfgelement_fkcategory ON ImpCfgElement ("fkcategory");

CREATE TABLE ImpCfgCategory (
  "uniquekey" VARCHAR(22) NOT NULL,
  "category" VARCHAR(30) COLLATE vq_nocase,
  "dbtablename" VARCHAR(255) COLLATE vq_nocase,
  "valuefield" VARCHAR(128) COLLATE vq_nocase,
  "filterfield" VARCHAR(128) COLLATE vq_nocase,
  PRIMARY KEY ("uniquekey")
);

CREATE INDEX ix_impcfgcategory_category ON ImpCfgCategory ("category");

CREATE TABLE ImpCfgDataMap (
  "uniquekey" VARCHAR(22) NOT NULL,
  "fkelement" VARCHAR(22),
  "importcode" VARCHAR(10) COLLATE vq_nocase,
  "fkkdvcode" VARCHAR(22),
  "codedesc" VARCHAR(50) COLLATE vq_nocase,
  PRIMARY KEY ("uniquekey")
);

CREATE INDEX ix_impcfgdatamap_fkelement_importcode ON ImpCfgDataMap ("fkelement", "importcode");

CREATE TABLE ImpCfgStoredProcs (
  "uniquekey" VARCHAR(22) NOT NULL,
  "spname" VARCHAR(150) COLLATE vq_nocase,
  PRIMARY KEY ("uniquekey")
);

CREATE TABLE ImpCfgSPXref (
  "uniquekey" VARCHAR(22) NOT NULL,
  "fkformat" VARCHAR(22),
  "fkstoredprocs" VARCHAR(22),
  "processorder" INTEGER,
  PRIMARY KEY ("uniquekey")
);

CREATE INDEX ix_impcfgspxref_fkformat_processorder ON ImpCfgSPXref ("fkformat", "processorder");

CREATE INDEX ix_impcfgspxref_fkstoredprocs ON ImpCfgSPXref ("fkstoredprocs");

CREATE TABLE ImpCfgStoredProcParams (
  "uniquekey" VARCHAR(22) NOT NULL,
  "fkstoredprocs" VARCHAR(22),
  "paramname" VARCHAR(128) COLLATE vq_nocase,
  "paramorder" INTEGER,
  "inputparam" INTEGER DEFAULT 0,
  "paramdatatype" VARCHAR(10) COLLATE vq_nocase,
  "defaultvalue" VARCHAR(255) COLLATE vq_nocase,
  "required" INTEGER DEFAULT 0,
  "paramtype" VARCHAR(10) COLLATE vq_nocase,
  PRIMARY KEY ("uniquekey")
);

CREATE INDEX ix_impcfgstoredprocparams_fkstoredprocs_paramorder ON ImpCfgStoredProcParams ("fkstoredprocs", "paramorder");

CREATE TABLE ImpCfgSpElementXref (
  "uniquekey" VARCHAR(22) NOT NULL,
  "fkformat" VARCHAR(22),
  "fkspparam" VARCHAR(22),
  "fkimportfield" VARCHAR(22),
  "localvarname" VARCHAR(15),
  "localvartype" VARCHAR(10) COLLATE vq_nocase,
  "specialprocessing" VARCHAR(50),
  PRIMARY KEY ("uniquekey")
);

CREATE INDEX ix_impcfgspelementxref_fkformat_fkspparam ON ImpCfgSpElementXref ("fkformat", "fkspparam");

CREATE INDEX ix_impcfgspelementxref_fkspparam ON ImpCfgSpElementXref ("fkspparam");

CREATE TABLE PawnImportStaging (
  "uniquekey" VARCHAR(22) NOT NULL,
  "created" TIMESTAMP,
  "mbino" VARCHAR(15) COLLATE vq_nocase,
  "fkpropertytype" VARCHAR(255) COLLATE vq_nocase,
  "lname" VARCHAR(255) COLLATE vq_nocase,
  "fname" VARCHAR(255) COLLATE vq_nocase,
  "mname" VARCHAR(255) COLLATE vq_nocase,
  "contacttelephonenumber" VARCHAR(255) COLLATE vq_nocase,
  "locationcityname" VARCHAR(255) COLLATE vq_nocase,
  "locationpostalcodeid" VARCHAR(255) COLLATE vq_nocase,
  "streetdirection" VARCHAR(255) COLLATE vq_nocase,
  "streetname" VARCHAR(255) COLLATE vq_nocase,
  "streetnumbertext" VARCHAR(255) COLLATE vq_nocase,
  "idissuingauthoritytext" VARCHAR(255) COLLATE vq_nocase,
  "personbirthdate" VARCHAR(255) COLLATE vq_nocase,
  "personeyecolortext" VARCHAR(255) COLLATE vq_nocase,
  "persongivenname" VARCHAR(255) COLLATE vq_nocase,
  "personhaircolortext" VARCHAR(255) COLLATE vq_nocase,
  "personheightmeasure" VARCHAR(255) COLLATE vq_nocase,
  "personlicenseid" VARCHAR(255) COLLATE vq_nocase,
  "personmiddlename" VARCHAR(255) COLLATE vq_nocase,
  "personracetext" VARCHAR(255) COLLATE vq_nocase,
  "personsextext" VARCHAR(255) COLLATE vq_nocase,
  "personsurname" VARCHAR(255) COLLATE vq_nocase,
  "personweightmeasure" VARCHAR(255) COLLATE vq_nocase,
  "address" VARCHAR(255) COLLATE vq_nocase,
  "brand" VARCHAR(255) COLLATE vq_nocase,
  "city" VARCHAR(255) COLLATE vq_nocase,
  "controlnum" VARCHAR(255) COLLATE vq_nocase,
  "descript" VARCHAR(255) COLLATE vq_nocase,
  "dob" VARCHAR(255) COLLATE vq_nocase,
  "eyes" VARCHAR(255) COLLATE vq_nocase,
  "hair" VARCHAR(255) COLLATE vq_nocase,
  "height" VARCHAR(255) COLLATE vq_nocase,
  "modelno" VARCHAR(255) COLLATE vq_nocase,
  "oan" VARCHAR(255) COLLATE vq_nocase,
  "phone" VARCHAR(255) COLLATE vq_nocase,
  "race" VARCHAR(255) COLLATE vq_nocase,
  "serno" VARCHAR(255) COLLATE vq_nocase,
  "sex" VARCHAR(255) COLLATE vq_nocase,
  "state" VARCHAR(255) COLLATE vq_nocase,
  "transdate" VARCHAR(255) COLLATE vq_nocase,
  "transtime" VARCHAR(255) COLLATE vq_nocase,
  "transtype" VARCHAR(255) COLLATE vq_nocase,
  "value" VARCHAR(255) COLLATE vq_nocase,
  "weight" VARCHAR(255) COLLATE vq_nocase,
  "zip" VARCHAR(255) COLLATE vq_nocase,
  "fkformat" VARCHAR(22),
  "stageseq" INTEGER GENERATED BY DEFAULT AS IDENTITY,
  PRIMARY KEY ("uniquekey")
);

CREATE INDEX ix_pawnimportstaging_created_stageseq ON PawnImportStaging ("created", "stageseq");

CREATE UNIQUE INDEX ux_pawnimportstaging_stageseq ON PawnImportStaging ("stageseq");

CREATE TABLE PawnAttachments (
  "uniquekey" VARCHAR(22) NOT NULL,
  "pawntickno" VARCHAR(15) COLLATE vq_nocase,
  "description" VARCHAR(50) COLLATE vq_nocase,
  "filename" VARCHAR(75) COLLATE vq_nocase,
  "dateadded" TIMESTAMP,
  "comments" TEXT COLLATE vq_nocase,
  "addedbyfkey" VARCHAR(22),
  "attachmentsize" BIGINT,
  "attachment" OID,
  PRIMARY KEY ("uniquekey")
);

CREATE TRIGGER tr_pawnattachments_attachment AFTER UPDATE OR DELETE ON pawnattachments FOR EACH ROW EXECUTE FUNCTION vq_unlink_large_object('attachment');

CREATE INDEX ix_pawnattachments_pawntickno ON PawnAttachments ("pawntickno");

CREATE VIEW vwvq_PurgablePawnRecords AS
SELECT f.LName, f.FName, f.MName, f.DOB, f.Race, f.Sex, p.Article, p.Descript, p.Brand, p.ModelNo, p.UniqueKey, p.PawnTickNo
FROM PAWN_PRP p
JOIN PAWN_FRM f ON f.PAWNTICKNO = p.PAWNTICKNO
WHERE p.CODE = 'G' AND p.TRANSDATE < (LOCALTIMESTAMP - INTERVAL '60 days')
  AND (p.HOLDFLAG IS NULL OR p.HOLDFLAG <> 1);

CREATE VIEW vwvq_CfgGeoAreaNames AS
SELECT GEO_PRIMARY_NAME, GEO_LAW_SUB1_NAME, GEO_LAW_SUB2_NAME, GEO_LAW_SUB3_NAME, GEO_FIRE_SUB1_NAME, GEO_FIRE_SUB2_NAME, GEO_FIRE_SUB3_NAME, GEO_EMS_SUB1_NAME, GEO_EMS_SUB2_NAME, GEO_EMS_SUB3_NAME, GEO_PRIMARY_SHORT, GEO_LAW_SUB1_SHORT, GEO_LAW_SUB2_SHORT
FROM CADGEOAREANAMES;
