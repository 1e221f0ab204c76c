// The real terminal on ncursesw.
#pragma once
