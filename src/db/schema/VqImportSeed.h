#pragma once

class TVqSQLDatabase;

// Writes the pawn import configuration every site starts with: the three export packages
// ("Leads Online", "Leads Online FL", "PawnMaster"), their file columns, the code categories
// with a few translations, the built-in import routines with their parameters and run order,
// and what feeds each parameter per package. Rows that exist already (matched by their names)
// are kept as they are, so a site that has part of it gets only what it lacks. Translations
// whose system code the site does not have are left out.
void SeedPawnImportConfiguration(TVqSQLDatabase& ADatabase);
