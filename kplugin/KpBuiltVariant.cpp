/*
 * Picks, at build time, the one KpVariants entry that this driver build is, by the index
 * KP_VARIANT.
 */
#include "KpPlugin.h"

#ifndef KP_VARIANT
#error "KP_VARIANT names the driver this build is (KpTq38V1, ...)"
#endif

// Indexes the shared table directly with KP_VARIANT.
const KpVariant& KpBuiltVariant() { return KpVariants[KP_VARIANT]; }
