<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>NSerialPort</name>
    <message>
        <source>设备回复的数据过长</source>
        <translation>The device's reply is too long</translation>
    </message>
    <message>
        <source>时钟设置无效：%1</source>
        <translation>Invalid clock setting: %1</translation>
    </message>
    <message>
        <source>设备未连接，时钟未设置</source>
        <translation>The device is not connected; the clock was not set</translation>
    </message>
    <message>
        <source>等待设备回应</source>
        <translation>Waiting for the device to respond</translation>
    </message>
    <message>
        <source>序列号匹配错误</source>
        <translation>Serial number match error</translation>
    </message>
    <message>
        <source>已连接设备</source>
        <translation>Connected device</translation>
    </message>
    <message>
        <source>没有发生错误</source>
        <translation>no error</translation>
    </message>
    <message>
        <source>无法找到设备</source>
        <translation>Device cannot be found</translation>
    </message>
    <message>
        <source>设备已被占用</source>
        <translation>Device is occupied</translation>
    </message>
    <message>
        <source>设备已被打开</source>
        <translation>The device has been turned on</translation>
    </message>
    <message>
        <source>奇偶校验错误</source>
        <translation>Parity Error</translation>
    </message>
    <message>
        <source>帧错误</source>
        <translation>Frame Error</translation>
    </message>
    <message>
        <source>输入线上的硬件检测到中断条件</source>
        <translation>The hardware on the input line has detected an interrupt condition</translation>
    </message>
    <message>
        <source>写入数据时发生I/O错误</source>
        <translation>An I/O error occurred while writing data</translation>
    </message>
    <message>
        <source>读取数据时发生I/O错误</source>
        <translation>I/O error occurred while read-write data</translation>
    </message>
    <message>
        <source>设备不可用</source>
        <translation>Equipment unavailable</translation>
    </message>
    <message>
        <source>系统不支持或禁止所请求的设备操作</source>
        <translation>The requested device operation is not supported or disabled by the system</translation>
    </message>
    <message>
        <source>未知错误</source>
        <translation>Unknown Error</translation>
    </message>
    <message>
        <source>设备超时错误</source>
        <translation>Device timeout error</translation>
    </message>
    <message>
        <source>设备没有被打开</source>
        <translation>The device is not turned on</translation>
    </message>
</context>
<context>
    <name>OAEDataInfo</name>
    <message>
        <source>耳声发射测试——</source>
        <translation>OAE Test——</translation>
    </message>
</context>
</TS>
