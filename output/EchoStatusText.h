#pragma once

#include <QString>
#include <QtGlobal>

// The text shown in the red row of an echo that got no valid reply. A zero
// status with don't-fragment on means the request never left (typically a
// packet larger than the path allows), so the hint to uncheck the option is
// shown instead.
QString EchoStatusText(quint32 status, bool dontFragment);
