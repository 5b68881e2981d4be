#pragma once

// Parts of the main window that the signed-in user's rights admit or withhold
// (TfrmPawnMain::UserMayUse).
enum class TPawnFeature {
    HitReview, // the Pawn Hits tab and the Pawn Hit Options menu
    Purge,     // the Pawn Ticket Purge tab
    Import,    // Import > Import
    Help,      // Help > Help and About
};
