<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>FtpErrorText</name>
    <message>
        <source>无法连接FTP服务器</source>
        <translation>Cannot connect to the FTP server</translation>
    </message>
    <message>
        <source>FTP操作超时</source>
        <translation>The FTP operation timed out</translation>
    </message>
    <message>
        <source>FTP登录失败：用户名或密码错误</source>
        <translation>FTP login failed: wrong user name or password</translation>
    </message>
    <message>
        <source>FTP服务器拒绝访问该路径</source>
        <translation>The FTP server denied access to the path</translation>
    </message>
    <message>
        <source>FTP服务器拒绝存储该文件</source>
        <translation>The FTP server refused to store the file</translation>
    </message>
    <message>
        <source>FTP服务器磁盘已满</source>
        <translation>The FTP server&apos;s disk is full</translation>
    </message>
    <message>
        <source>FTP服务器拒绝执行命令</source>
        <translation>The FTP server refused a command</translation>
    </message>
    <message>
        <source>与FTP服务器的连接中断</source>
        <translation>The connection to the FTP server was lost</translation>
    </message>
    <message>
        <source>FTP服务器的回复无法识别</source>
        <translation>The FTP server&apos;s reply was not understood</translation>
    </message>
    <message>
        <source>FTP数据连接失败</source>
        <translation>The FTP data connection failed</translation>
    </message>
    <message>
        <source>FTP服务器拒绝二进制传输</source>
        <translation>The FTP server refused binary transfer</translation>
    </message>
    <message>
        <source>上传已停止</source>
        <translation>The upload was stopped</translation>
    </message>
    <message>
        <source>内存不足</source>
        <translation>Out of memory</translation>
    </message>
    <message>
        <source>FTP上传失败（错误 %1）</source>
        <translation>FTP upload failed (error %1)</translation>
    </message>
    <message>
        <source>（服务器回复 %1）</source>
        <translation> (server reply %1)</translation>
    </message>
</context>
<context>
    <name>NDBCommunicate</name>
    <message>
        <source>未找到该受试者</source>
        <translation>Subject not found</translation>
    </message>
    <message>
        <source>返回受试者ID不一致</source>
        <translation>Inconsistent ID received</translation>
    </message>
    <message>
        <source>受试者ID列</source>
        <translation>subject ID column</translation>
    </message>
    <message>
        <source>姓列</source>
        <translation>family name column</translation>
    </message>
    <message>
        <source>名列</source>
        <translation>given name column</translation>
    </message>
    <message>
        <source>性别列</source>
        <translation>sex column</translation>
    </message>
    <message>
        <source>出生日期列</source>
        <translation>birthday column</translation>
    </message>
    <message>
        <source>电话列</source>
        <translation>phone column</translation>
    </message>
    <message>
        <source>地址列</source>
        <translation>address column</translation>
    </message>
    <message>
        <source>身份证号列</source>
        <translation>ID card number column</translation>
    </message>
    <message>
        <source>过敏史列</source>
        <translation>allergy column</translation>
    </message>
    <message>
        <source>备注列</source>
        <translation>remark column</translation>
    </message>
    <message>
        <source>创建时间列</source>
        <translation>creation time column</translation>
    </message>
    <message>
        <source>打开本地数据库失败</source>
        <translation>Failed to open the local database</translation>
    </message>
    <message>
        <source>受试者ID %1 插入失败</source>
        <translation>Subject ID %1: insert failed</translation>
    </message>
    <message>
        <source>受试者ID %1 导入成功</source>
        <translation>Subject ID %1: imported</translation>
    </message>
    <message>
        <source>受试者ID %1 已读标记修改失败</source>
        <translation>Subject ID %1: failed to set the read flag</translation>
    </message>
    <message>
        <source>数据库驱动</source>
        <translation>Database driver</translation>
    </message>
    <message>
        <source>数据库名称</source>
        <translation>Database name</translation>
    </message>
    <message>
        <source>数据库服务器</source>
        <translation>Database server</translation>
    </message>
    <message>
        <source>数据库用户名或密码含有不允许的字符</source>
        <translation>The database user name or password contains a character that is not allowed</translation>
    </message>
    <message>
        <source>受试者数据库的列设置不完整</source>
        <translation>The column settings of the subject database are incomplete</translation>
    </message>
    <message>
        <source>受试者表</source>
        <translation>Subject table</translation>
    </message>
    <message>
        <source>已读标记列</source>
        <translation>Read flag column</translation>
    </message>
    <message>
        <source>上传表</source>
        <translation>Upload table</translation>
    </message>
    <message>
        <source>上传列</source>
        <translation>Upload column</translation>
    </message>
    <message>
        <source>上传列 &quot;%1&quot; 没有对应的值</source>
        <translation>Upload column &quot;%1&quot; has no value</translation>
    </message>
    <message>
        <source>上传表没有设置任何列</source>
        <translation>No column is set for the upload table</translation>
    </message>
    <message>
        <source>%1未设置</source>
        <translation>%1 is not set</translation>
    </message>
    <message>
        <source>%1 &quot;%2&quot; 含有不允许的字符 ; { } = 或控制字符</source>
        <translation>%1 &quot;%2&quot; contains a character that is not allowed: ; { } = or a control character</translation>
    </message>
    <message>
        <source>数据库服务器 &quot;%1&quot; 的端口无效（应为 1 到 65535）</source>
        <translation>The port of database server &quot;%1&quot; is invalid (1 to 65535)</translation>
    </message>
    <message>
        <source>%1 &quot;%2&quot; 不是有效的列名（只允许字母、数字和下划线，且不能以数字开头）</source>
        <translation>%1 &quot;%2&quot; is not a valid column name (letters, digits and underscores only, not starting with a digit)</translation>
    </message>
    <message>
        <source>%1 &quot;%2&quot; 不是有效的表名（只允许字母、数字和下划线，且不能以数字开头）</source>
        <translation>%1 &quot;%2&quot; is not a valid table name (letters, digits and underscores only, not starting with a digit)</translation>
    </message>
</context>
<context>
    <name>NFTPCommunicate</name>
    <message>
        <source>FTP服务器地址未设置</source>
        <translation>The FTP server address is not set</translation>
    </message>
    <message>
        <source>FTP服务器地址 &quot;%1&quot; 无效</source>
        <translation>The FTP server address &quot;%1&quot; is invalid</translation>
    </message>
    <message>
        <source>FTP端口 %1 无效（应为 1 到 65535）</source>
        <translation>FTP port %1 is invalid (1 to 65535)</translation>
    </message>
    <message>
        <source>上传被新的上传任务取代，未上传</source>
        <translation>Replaced by a newer upload; not uploaded</translation>
    </message>
    <message>
        <source>上传已放弃，未开始</source>
        <translation>Upload given up before it began</translation>
    </message>
    <message>
        <source>上传文件名为空</source>
        <translation>The upload file name is empty</translation>
    </message>
    <message>
        <source>上传路径含有换行符，未上传</source>
        <translation>The upload path contains a line break; nothing was uploaded</translation>
    </message>
</context>
<context>
    <name>NPrinterCommunicate</name>
    <message>
        <source>没有选择打印机：请在“配置管理 > 报告打印配置”中选择打印机</source>
        <translation>No printer is chosen: choose one under Configuration Management &gt; Report Printing Configuration</translation>
    </message>
    <message>
        <source>报告图像为空，无法打印</source>
        <translation>The report image is empty and cannot be printed</translation>
    </message>
    <message>
        <source>打印机 &quot;%1&quot; 不存在</source>
        <translation>Printer &quot;%1&quot; does not exist</translation>
    </message>
    <message>
        <source>打印机 &quot;%1&quot; 无法使用</source>
        <translation>Printer &quot;%1&quot; cannot be used</translation>
    </message>
    <message>
        <source>测试报告</source>
        <translation>Test report</translation>
    </message>
    <message>
        <source>打印机 &quot;%1&quot; 无法开始打印</source>
        <translation>Printer &quot;%1&quot; could not start printing</translation>
    </message>
    <message>
        <source>打印机 &quot;%1&quot; 的可打印区域为空</source>
        <translation>The printable area of printer &quot;%1&quot; is empty</translation>
    </message>
    <message>
        <source>打印机 &quot;%1&quot; 打印失败</source>
        <translation>Printing on printer &quot;%1&quot; failed</translation>
    </message>
</context>
<context>
    <name>NTestConnct</name>
    <message>
        <source>连接被拒绝：该地址的端口上没有服务在监听</source>
        <translation>Connection refused: nothing listens on that port at that address</translation>
    </message>
    <message>
        <source>%1 秒内没有应答：请检查地址、网络和防火墙</source>
        <translation>No answer within %1 seconds: check the address, the network and the firewall</translation>
    </message>
    <message>
        <source>找不到该地址的主机</source>
        <translation>No host found at that address</translation>
    </message>
    <message>
        <source>网络不可达</source>
        <translation>Network unreachable</translation>
    </message>
    <message>
        <source>ODBC 驱动未安装或名称不符</source>
        <translation>The ODBC driver is not installed or its name does not match</translation>
    </message>
    <message>
        <source>登录被拒绝：用户名或密码错误</source>
        <translation>Login refused: wrong user name or password</translation>
    </message>
    <message>
        <source>服务器在登录时限内没有应答</source>
        <translation>The server did not answer within the login time-out</translation>
    </message>
    <message>
        <source>无法连接服务器：地址或实例名不对，或服务器未运行</source>
        <translation>Cannot reach the server: wrong address or instance name, or the server is not running</translation>
    </message>
    <message>
        <source>服务器上没有这个数据库，或该用户无权打开</source>
        <translation>The server has no such database, or the user may not open it</translation>
    </message>
    <message>
        <source>未知错误</source>
        <translation>Unknown error</translation>
    </message>
    <message>
        <source>本机缺少 Qt 的 ODBC 数据库驱动</source>
        <translation>Qt's ODBC database driver is missing on this computer</translation>
    </message>
    <message>
        <source>端口 %1 无效：应在 1 到 65535 之间</source>
        <translation>Port %1 is not valid: it must be between 1 and 65535</translation>
    </message>
</context>
</TS>
