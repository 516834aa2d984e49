#pragma once

#include <QString>
#include <functional>

class Broadcast;

// The chat server's calls about the user's own broadcasts and the room being watched, with the
// answers mapped to what the user sees. The room navigation, the room video area and the boxes
// call them.
//
//   DisplayCalls::publishBroadcast(b);   // 2: into its room and publishing; 8 guest; 3 banned camera
//   DisplayCalls::needRemoveCamera(b);   // the box goes at once; the own camera stops on the reply
class DisplayCalls
{
public:
    // "publishBroadcast"(type, stream name, start, duration, title, the language of the own
    // country, room id, cover). A broadcast sent again for its new title (startCamera false)
    // leaves the camera as it is. `answered` hears the server's result code, whatever it is.
    static void publishBroadcast(Broadcast* broadcast, bool startCamera = true,
                                 std::function<void(int result)> answered = {});
    // Removes the broadcast's box at once; sends "stopGame" first when the current broadcast is
    // the user's own and a game runs in his room (another user's game is the server's to stop);
    // then "needRemoveCamera"(room id, id), and on the reply unpublishes the own live camera.
    static void needRemoveCamera(Broadcast* broadcast);
    // needRemoveCamera for every registered broadcast of the user.
    static void needRemoveAllMyBroadcasts();
    // "needStopCamera": the user stops watching the room.
    static void needStopCamera();
    // "stopGame", only in the user's own room.
    static bool stopGame();
};
