/*
 * Hands out frame sources through one process-wide factory slot; while it is empty, create()
 * builds the Qt Multimedia camera.
 */
#include "platform/imaging/framesource.h"

#include "platform/imaging/cameraframesource.h"

namespace FrameSources {

namespace {
Factory &installed()
{
    static Factory factory;
    return factory;
}
}

std::unique_ptr<FrameSource> create()
{
    if (installed())
        return installed()();
    return std::make_unique<CameraFrameSource>();
}

void setFactory(Factory factory)
{
    installed() = std::move(factory);
}

}
