/*
 * Compiles the defaulted constructor here, giving the library its definition.
 */
#include "corvane.h"

Corvane::Corvane() = default;
