#pragma once

#include "platform/db/schema.h"

// The layout version of both stores that this program creates; each store records it.
constexpr int SchemaVersion = 3;

// Registers every table of the shared business database and of the local
// working file with the schema registry. Safe to call more than once.
void DefineSchema();
