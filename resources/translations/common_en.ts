<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>QObject</name>
    <message>
        <source>岁</source>
        <translation>Y</translation>
    </message>
    <message>
        <source>月</source>
        <translation>M</translation>
    </message>
    <message>
        <source>天</source>
        <translation>D</translation>
    </message>
    <message>
        <source>未知设备</source>
        <translation>Unknown Device</translation>
    </message>
    <message>
        <source>测试时间</source>
        <translation>Test Time</translation>
    </message>
    <message>
        <source>测试编号</source>
        <translation>Test Number</translation>
    </message>
    <message>
        <source>受试者ID</source>
        <translation>Subject ID</translation>
    </message>
    <message>
        <source>姓名</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>性别</source>
        <translation>Gender</translation>
    </message>
    <message>
        <source>年龄</source>
        <translation>Age</translation>
    </message>
    <message>
        <source>出生日期</source>
        <translation>Birthday</translation>
    </message>
    <message>
        <source>测试设备</source>
        <translation>Test Device</translation>
    </message>
    <message>
        <source>设备序列号</source>
        <translation>Serial No.</translation>
    </message>
    <message>
        <source>测试医师</source>
        <translation>Testing Physician</translation>
    </message>
    <message>
        <source>听力测试工作站</source>
        <translation>Hearing Test Station</translation>
    </message>
</context>
<context>
    <name>PictureFile</name>
    <message>
        <source>所选文件不是本系统可以读取的图片（BMP、JPEG、PNG）。</source>
        <translation>The chosen file is not a picture the station reads (BMP, JPEG, PNG).</translation>
    </message>
    <message>
        <source>所选图片解码代价过高（扫描、文字块或色深过多），请选择较简单的图片。</source>
        <translation>The chosen picture costs too much to decode (too many scans, text chunks or too deep colour); please choose a simpler one.</translation>
    </message>
    <message>
        <source>所选图片过大（超过4096×4096像素），请选择较小的图片。</source>
        <translation>The chosen picture is too large (over 4096×4096 pixels); please choose a smaller one.</translation>
    </message>
    <message>
        <source>所选文件不存在或不是普通文件（文件夹、设备或管道）。</source>
        <translation>The chosen file does not exist or is not a regular file (a folder, a device or a pipe).</translation>
    </message>
</context>
</TS>
