// Requests to the host activity: the full-screen advertisement, more games, rating, and the title
// screen's back key. Each looks the static method up on the host class and calls it; a host that lacks
// the method simply does not get the request.
#pragma once

class AdCall_Jni {
public:
    static void showFullScreenAd();
    static void MoreGame();
    static void RateGame();
    static void BackButtonClicked();
};
