#pragma once

#include <QString>

// The text of a socket error code (10004 ... 11004); any other code gives
// "Not a WinSock error".
QString WinsockErrorText(int code);
