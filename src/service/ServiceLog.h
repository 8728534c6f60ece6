#pragma once

#include <QLoggingCategory>

// Paths and statuses only: bodies carry the session token and are never logged.
Q_DECLARE_LOGGING_CATEGORY(lcService)
