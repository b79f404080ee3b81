#pragma once

namespace Fondant::Editor {

// Scene names of the editor: the editor itself and the play-test, which is the game's own
// gameplay scene with a way back.
inline constexpr const char* EditorSceneName = "Editor";
inline constexpr const char* PlayTestSceneName = "EditorPlayTest";

// Registers the game's scenes and prefabs, then the editor's two scenes. Whatever would leave
// the play-test for another of the game's screens (the map, home, the next level) comes back
// to the editor instead. The session (EditorSession::Begin) must exist before the first load.
void RegisterEditorScenes();

}  // namespace Fondant::Editor
