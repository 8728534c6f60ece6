/*
 * Defines the readers' log category; by default its debug messages are off and warnings show.
 */
#include "readers/ReadersLog.h"

Q_LOGGING_CATEGORY(lcReaders, "veltrane.readers", QtWarningMsg)
