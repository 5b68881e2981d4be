#pragma once

// Parts of the main window whose windows are still being built. Until a feature's switch is
// on, its tab, menu or items stay out of sight for every user, so that nothing on the screen
// does nothing; once on, the user's rights decide as before.
enum class TPawnFeature {
    HitReview, // the Pawn Hits tab and the Pawn Hit Options menu
    Purge,     // the Pawn Ticket Purge tab
    Import,    // Import > Import
    Help,      // Help > Help and About
};

constexpr bool PawnFeatureBuilt(TPawnFeature AFeature) {
    switch (AFeature) {
    case TPawnFeature::HitReview:
        return true;
    case TPawnFeature::Purge:
        return true;
    case TPawnFeature::Import:
        return true;
    case TPawnFeature::Help:
        return true;
    }
    return false;
}
