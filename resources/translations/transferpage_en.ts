<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>NTransmissionMsg</name>
    <message>
        <source>FTP上传失败</source>
        <translation>FTP upload failed</translation>
    </message>
    <message>
        <source>FTP连接失败</source>
        <translation>FTP Connection Failed</translation>
    </message>
    <message>
        <source>FTP连接超时</source>
        <translation>FTP Connection Timeout</translation>
    </message>
    <message>
        <source>HL7连接失败</source>
        <translation>HL7 Connection Failed</translation>
    </message>
    <message>
        <source>HL7消息已发送，未收到回复，医院可能已收到</source>
        <translation>HL7 message sent, no reply came: the hospital may already have it</translation>
    </message>
    <message>
        <source>HL7连接超时</source>
        <translation>HL7 Connection Timeout</translation>
    </message>
    <message>
        <source>受试者信息获取失败</source>
        <translation>Subject information acquisition failed</translation>
    </message>
    <message>
        <source>报告文件生成失败</source>
        <translation>Report file could not be made</translation>
    </message>
    <message>
        <source>数据库操作失败：</source>
        <translation>Database operation fail:</translation>
    </message>
    <message>
        <source>数据库连接失败</source>
        <translation>Database connection failed</translation>
    </message>
    <message>
        <source>数据库连接超时</source>
        <translation>Database connection timeout</translation>
    </message>
    <message>
        <source>文件保存失败</source>
        <translation>File save failed</translation>
    </message>
    <message>
        <source>未配置受试者信息来源</source>
        <translation>no subject source is configured</translation>
    </message>
    <message>
        <source>测试记录已删除</source>
        <translation>the test has been deleted</translation>
    </message>
    <message>
        <source>等待回复超时</source>
        <translation>no reply in time</translation>
    </message>
    <message>
        <source>，原因：</source>
        <translation>, reason: </translation>
    </message>
    <message>
        <source>已完成</source>
        <translation>Completed</translation>
    </message>
    <message>
        <source>正在上传</source>
        <translation>Uploading</translation>
    </message>
    <message>
        <source>正在处理</source>
        <translation>Processing</translation>
    </message>
    <message numerus="yes">
        <source>%n页报告未打印，原因：%1</source>
        <translation>
            <numerusform>%n report page was not printed, reason: %1</numerusform>
            <numerusform>%n report pages were not printed, reason: %1</numerusform>
        </translation>
    </message>
    <message>
        <source>数据库</source>
        <translation>Database</translation>
    </message>
    <message>
        <source>本地路径</source>
        <translation>Local Path</translation>
    </message>
    <message>
        <source>男</source>
        <translation>Male</translation>
    </message>
    <message>
        <source>目录不可写：%1</source>
        <translation>folder not writable: %1</translation>
    </message>
    <message>
        <source>目录不存在：%1</source>
        <translation>folder does not exist: %1</translation>
    </message>
    <message>
        <source>重试所有任务</source>
        <translation>Retry All the Tasks</translation>
    </message>
    <message>
        <source>清空所有任务</source>
        <translation>Clear All Tasks</translation>
    </message>
    <message>
        <source>Frame</source>
        <translation>Frame</translation>
    </message>
</context>
<context>
    <name>NItemUploadTask</name>
    <message>
        <source>测试编号</source>
        <translation>Test Number</translation>
    </message>
    <message>
        <source>耳声发射报告</source>
        <translation>OAE Report</translation>
    </message>
    <message>
        <source>纯音听力报告</source>
        <translation>PT Test Report</translation>
    </message>
    <message>
        <source>职业性噪声聋报告</source>
        <translation>ONID Report</translation>
    </message>
    <message>
        <source>数据库</source>
        <translation>Database</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>重试</source>
        <translation>重试</translation>
    </message>
    <message>
        <source>测试编号：01020304050607</source>
        <translation>Test Number:01020304050607</translation>
    </message>
</context>
<context>
    <name>NItemReportUpload</name>
    <message>
        <source>纯音听力报告</source>
        <translation>PT Test Report</translation>
    </message>
    <message>
        <source>噪声聋报告</source>
        <translation>ONID Report</translation>
    </message>
    <message>
        <source>OAE耳声发射报告</source>
        <translation>OAE Test Report</translation>
    </message>
    <message>
        <source>上传配置</source>
        <translation>Upload Config</translation>
    </message>
    <message>
        <source>导出文件名</source>
        <translation>Export Filename</translation>
    </message>
    <message>
        <source>耳声发射报告</source>
        <translation>OAE Report</translation>
    </message>
</context>
</TS>
