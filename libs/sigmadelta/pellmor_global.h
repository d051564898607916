/*
 * Marks symbols for export when PELLMOR_LIBRARY is defined, for import otherwise.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(PELLMOR_LIBRARY)
#define PELLMOR_EXPORT Q_DECL_EXPORT
#else
#define PELLMOR_EXPORT Q_DECL_IMPORT
#endif
