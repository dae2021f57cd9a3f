// Console input without echo.
#pragma once

extern "C" int getch();
