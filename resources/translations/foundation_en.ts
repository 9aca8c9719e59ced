<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>QObject</name>
    <message>
        <source>磁盘已满，数据未保存。</source>
        <translation>The disk is full; the data have not been saved.</translation>
    </message>
    <message>
        <source>无法写入磁盘，数据未保存。</source>
        <translation>The disk cannot be written; the data have not been saved.</translation>
    </message>
    <message>
        <source>文件未能写入：%1（%2）</source>
        <translation>The file was not written: %1 (%2)</translation>
    </message>
    <message>
        <source>它是命名管道（FIFO）</source>
        <translation>it is a named pipe (FIFO)</translation>
    </message>
    <message>
        <source>它是套接字</source>
        <translation>it is a socket</translation>
    </message>
    <message>
        <source>它是设备文件</source>
        <translation>it is a device file</translation>
    </message>
    <message>
        <source>它是符号链接</source>
        <translation>it is a symbolic link</translation>
    </message>
    <message>
        <source>%1 是符号链接，未写入。</source>
        <translation>%1 is a symbolic link; nothing was written.</translation>
    </message>
    <message>
        <source>设置文件 %1 是符号链接，已替换为本软件自己的文件。</source>
        <translation>The settings file %1 was a symbolic link; it has been replaced by a file of this software.</translation>
    </message>
    <message>
        <source>设置文件 %1 不是普通文件，未作修改。</source>
        <translation>The settings file %1 is not a regular file; it has not been changed.</translation>
    </message>
    <message>
        <source>设置文件 %1 无法读取，已写入默认设置。</source>
        <translation>The settings file %1 could not be read; the default settings have been written.</translation>
    </message>
    <message>
        <source>设置文件 %1 无法读取（%2），本次使用默认设置，文件未作修改。</source>
        <translation>The settings file %1 cannot be read (%2): the default settings are in use this time, and the file has not been changed.</translation>
    </message>
    <message>
        <source>设置文件 %1 中有无法读取的行，已原样保留；其余 %2 项设置均已保留，缺少的设置已写入默认值。</source>
        <translation>The settings file %1 has lines that cannot be read; they have been left as they are. The other %2 settings have all been kept, and the missing ones have been written with their defaults.</translation>
    </message>
    <message>
        <source>男</source>
        <translation>Male</translation>
    </message>
    <message>
        <source>女</source>
        <translation>Female</translation>
    </message>
    <message>
        <source>数据库执行失败</source>
        <translation>Database execution failed</translation>
    </message>
    <message>
        <source>提交错误 </source>
        <translation>Submit bug </translation>
    </message>
    <message>
        <source>回滚错误 </source>
        <translation>Rollback Error </translation>
    </message>
    <message>
        <source>XXX医院</source>
        <translation>*** Hospital</translation>
    </message>
    <message>
        <source>听力测试报告</source>
        <translation>PT Test Report</translation>
    </message>
    <message>
        <source>OAE测试报告</source>
        <translation>OAE Test Report</translation>
    </message>
    <message>
        <source>本测试结果仅供参考</source>
        <translation>The test results are for reference only</translation>
    </message>
    <message>
        <source>医师签名</source>
        <translation>Physician signature</translation>
    </message>
    <message>
        <source>测试结果</source>
        <translation>Test Result</translation>
    </message>
    <message>
        <source>设置文件无法写入：%1</source>
        <translation>The settings file cannot be written: %1</translation>
    </message>
    <message>
        <source>无法创建配置文件夹：%1</source>
        <translation>The configuration folder cannot be created: %1</translation>
    </message>
</context>
<context>
    <name>RememberedValues</name>
    <message>
        <source>导出文件夹和文件类型</source>
        <translation>the export folder and file type</translation>
    </message>
    <message>
        <source>统计结果的显示列</source>
        <translation>the columns shown in the statistics</translation>
    </message>
    <message>
        <source>所选的设备类型</source>
        <translation>the chosen device type</translation>
    </message>
    <message>
        <source>受试者列表的显示列</source>
        <translation>the columns shown in the subject list</translation>
    </message>
    <message>
        <source>噪声聋数据不全检测</source>
        <translation>the ONID incomplete-data check</translation>
    </message>
    <message>
        <source>未能记住%1：%2</source>
        <translation>Could not remember %1: %2</translation>
    </message>
</context>
</TS>
