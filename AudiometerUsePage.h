#pragma once

class NSerialPort;
class NUseDevice;
class QObject;
class QWidget;

// The device-use page of an audiometer login: the subject chooser and the
// audiometer test page in NUseDevice, wired to the device link.
NUseDevice *buildAudiometerUsePage(QWidget *parent, NSerialPort *link, QObject *subjectPage);
