/*
 * OSTRAND_EXPORT exports symbols when OSTRAND_LIBRARY is defined, and imports them otherwise.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(OSTRAND_LIBRARY)
#define OSTRAND_EXPORT Q_DECL_EXPORT
#else
#define OSTRAND_EXPORT Q_DECL_IMPORT
#endif
