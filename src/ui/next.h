// The places where control continues; whatever ran returns one, and one loop runs it.
#pragma once

enum class Next { main_prompt, hand_over_to_computer, refresh_and_resume, resume_prompt, end };
